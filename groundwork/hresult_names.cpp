// Facility and symbolic names of HRESULT codes.
#include "groundwork_report.h"

#include "sorrelin/com/hresults.h"

#include <cstring>

namespace {

// Tables of these end at a null name. The code cannot serve as the end mark, because 0 is S_OK and
// a real entry.
struct Name {
    HRESULT code;
    const char* name;
};

// The # operator takes the argument as spelled, before macro expansion, so N(E_FAIL) pairs the
// value of E_FAIL with the text "E_FAIL" even where E_FAIL is itself a macro.
#define N(code)                                                                                              \
    { code, #code }

// Serves facilities 0 and 7 together, since the general codes are split between them: E_FAIL is
// 0x80004005 with facility 0, while E_ACCESSDENIED is 0x80070005 with facility 7.
const Name table_null[] = {N(S_OK),
                           N(S_FALSE),
                           N(E_NOTIMPL),
                           N(E_NOINTERFACE),
                           N(E_POINTER),
                           N(E_ABORT),
                           N(E_FAIL),
                           N(CO_E_INIT_TLS),
                           N(CO_E_INIT_SHARED_ALLOCATOR),
                           N(CO_E_INIT_MEMORY_ALLOCATOR),
                           N(CO_E_INIT_CLASS_CACHE),
                           N(CO_E_INIT_RPC_CHANNEL),
                           N(CO_E_INIT_TLS_SET_CHANNEL_CONTROL),
                           N(CO_E_INIT_TLS_CHANNEL_CONTROL),
                           N(CO_E_INIT_UNACCEPTED_USER_ALLOCATOR),
                           N(CO_E_INIT_SCM_MUTEX_EXISTS),
                           N(CO_E_INIT_SCM_FILE_MAPPING_EXISTS),
                           N(CO_E_INIT_SCM_MAP_VIEW_OF_FILE),
                           N(CO_E_INIT_SCM_EXEC_FAILURE),
                           N(CO_E_INIT_ONLY_SINGLE_THREADED),
                           N(E_UNEXPECTED),
                           N(E_ACCESSDENIED),
                           N(E_HANDLE),
                           N(E_OUTOFMEMORY),
                           N(E_INVALIDARG),
                           {0, nullptr}};

// Searched for facility 1. RPC_E_CHANGED_MODE, 0x80010106, has 0x8001 as its upper half, which
// leaves 1 once the severity bit is masked off.
const Name table_rpc[] = {N(RPC_E_CALL_REJECTED),
                          N(RPC_E_CALL_CANCELED),
                          N(RPC_E_CANTPOST_INSENDCALL),
                          N(RPC_E_CANTCALLOUT_INASYNCCALL),
                          N(RPC_E_CANTCALLOUT_INEXTERNALCALL),
                          N(RPC_E_CONNECTION_TERMINATED),
                          N(RPC_E_SERVER_DIED),
                          N(RPC_E_CLIENT_DIED),
                          N(RPC_E_INVALID_DATAPACKET),
                          N(RPC_E_CANTTRANSMIT_CALL),
                          N(RPC_E_CLIENT_CANTMARSHAL_DATA),
                          N(RPC_E_CLIENT_CANTUNMARSHAL_DATA),
                          N(RPC_E_SERVER_CANTMARSHAL_DATA),
                          N(RPC_E_SERVER_CANTUNMARSHAL_DATA),
                          N(RPC_E_INVALID_DATA),
                          N(RPC_E_INVALID_PARAMETER),
                          N(RPC_E_CANTCALLOUT_AGAIN),
                          N(RPC_E_SERVER_DIED_DNE),
                          N(RPC_E_SYS_CALL_FAILED),
                          N(RPC_E_OUT_OF_RESOURCES),
                          N(RPC_E_ATTEMPTED_MULTITHREAD),
                          N(RPC_E_NOT_REGISTERED),
                          N(RPC_E_FAULT),
                          N(RPC_E_SERVERFAULT),
                          N(RPC_E_CHANGED_MODE),
                          N(RPC_E_INVALIDMETHOD),
                          N(RPC_E_DISCONNECTED),
                          N(RPC_E_RETRY),
                          N(RPC_E_SERVERCALL_RETRYLATER),
                          N(RPC_E_SERVERCALL_REJECTED),
                          N(RPC_E_INVALID_CALLDATA),
                          N(RPC_E_CANTCALLOUT_ININPUTSYNCCALL),
                          N(RPC_E_WRONG_THREAD),
                          N(RPC_E_THREAD_NOT_INIT),
                          N(RPC_E_UNEXPECTED),
                          {0, nullptr}};

// The DISP_E and TYPE_E codes both carry facility 2, so they share one table: DISP_E_EXCEPTION is
// 0x80020009 and TYPE_E_ELEMENTNOTFOUND is 0x8002802B.
const Name table_dispatch[] = {N(DISP_E_UNKNOWNINTERFACE),
                               N(DISP_E_MEMBERNOTFOUND),
                               N(DISP_E_PARAMNOTFOUND),
                               N(DISP_E_TYPEMISMATCH),
                               N(DISP_E_UNKNOWNNAME),
                               N(DISP_E_NONAMEDARGS),
                               N(DISP_E_BADVARTYPE),
                               N(DISP_E_EXCEPTION),
                               N(DISP_E_OVERFLOW),
                               N(DISP_E_BADINDEX),
                               N(DISP_E_UNKNOWNLCID),
                               N(DISP_E_ARRAYISLOCKED),
                               N(DISP_E_BADPARAMCOUNT),
                               N(DISP_E_PARAMNOTOPTIONAL),
                               N(DISP_E_BADCALLEE),
                               N(DISP_E_NOTACOLLECTION),
                               N(TYPE_E_BUFFERTOOSMALL),
                               N(TYPE_E_INVDATAREAD),
                               N(TYPE_E_UNSUPFORMAT),
                               N(TYPE_E_REGISTRYACCESS),
                               N(TYPE_E_LIBNOTREGISTERED),
                               N(TYPE_E_UNDEFINEDTYPE),
                               N(TYPE_E_QUALIFIEDNAMEDISALLOWED),
                               N(TYPE_E_INVALIDSTATE),
                               N(TYPE_E_WRONGTYPEKIND),
                               N(TYPE_E_ELEMENTNOTFOUND),
                               N(TYPE_E_AMBIGUOUSNAME),
                               N(TYPE_E_NAMECONFLICT),
                               N(TYPE_E_UNKNOWNLCID),
                               N(TYPE_E_DLLFUNCTIONNOTFOUND),
                               N(TYPE_E_BADMODULEKIND),
                               N(TYPE_E_SIZETOOBIG),
                               N(TYPE_E_DUPLICATEID),
                               N(TYPE_E_INVALIDID),
                               N(TYPE_E_TYPEMISMATCH),
                               N(TYPE_E_OUTOFBOUNDS),
                               N(TYPE_E_IOERROR),
                               N(TYPE_E_CANTCREATETMPFILE),
                               N(TYPE_E_CANTLOADLIBRARY),
                               N(TYPE_E_INCONSISTENTPROPFUNCS),
                               N(TYPE_E_CIRCULARTYPE),
                               {0, nullptr}};

// Searched for facility 3. STG_S_CONVERTED, 0x00030200, is a success code and still belongs here,
// because the severity bit plays no part in choosing the table.
const Name table_storage[] = {N(STG_E_INVALIDFUNCTION),
                              N(STG_E_FILENOTFOUND),
                              N(STG_E_PATHNOTFOUND),
                              N(STG_E_TOOMANYOPENFILES),
                              N(STG_E_ACCESSDENIED),
                              N(STG_E_INVALIDHANDLE),
                              N(STG_E_INSUFFICIENTMEMORY),
                              N(STG_E_INVALIDPOINTER),
                              N(STG_E_NOMOREFILES),
                              N(STG_E_DISKISWRITEPROTECTED),
                              N(STG_E_SEEKERROR),
                              N(STG_E_WRITEFAULT),
                              N(STG_E_READFAULT),
                              N(STG_E_SHAREVIOLATION),
                              N(STG_E_LOCKVIOLATION),
                              N(STG_E_FILEALREADYEXISTS),
                              N(STG_E_INVALIDPARAMETER),
                              N(STG_E_MEDIUMFULL),
                              N(STG_E_ABNORMALAPIEXIT),
                              N(STG_E_INVALIDHEADER),
                              N(STG_E_INVALIDNAME),
                              N(STG_E_UNKNOWN),
                              N(STG_E_UNIMPLEMENTEDFUNCTION),
                              N(STG_E_INVALIDFLAG),
                              N(STG_E_INUSE),
                              N(STG_E_NOTCURRENT),
                              N(STG_E_REVERTED),
                              N(STG_E_CANTSAVE),
                              N(STG_E_OLDFORMAT),
                              N(STG_E_OLDDLL),
                              N(STG_E_SHAREREQUIRED),
                              N(STG_E_NOTFILEBASEDSTORAGE),
                              N(STG_E_EXTANTMARSHALLINGS),
                              N(STG_S_CONVERTED),
                              {0, nullptr}};

// Grouped by the facility number 8 inside the code, not by prefix. That is why some CO_E codes and
// MK_E_NO_NORMALIZED, 0x80080007, stand here while their namesakes are in itf_co and itf_mk. An
// entry moved to the table its prefix suggests would no longer be found.
const Name table_windows[] = {
    N(CO_E_CLASS_CREATE_FAILED), N(CO_E_SCM_ERROR),          N(CO_E_SCM_RPC_FAILURE), N(CO_E_BAD_PATH),
    N(CO_E_SERVER_EXEC_FAILURE), N(CO_E_OBJSRV_RPC_FAILURE), N(MK_E_NO_NORMALIZED),   N(CO_E_SERVER_STOPPING),
    N(MEM_E_INVALID_ROOT),       N(MEM_E_INVALID_LINK),      N(MEM_E_INVALID_SIZE),   {0, nullptr}};

// Searched for facility 10, which is 0xA in the upper half: CTL_E_ILLEGALFUNCTIONCALL is
// 0x800A0005.
const Name table_control[] = {N(CTL_E_ILLEGALFUNCTIONCALL),
                              N(CTL_E_OVERFLOW),
                              N(CTL_E_OUTOFMEMORY),
                              N(CTL_E_DIVISIONBYZERO),
                              N(CTL_E_OUTOFSTRINGSPACE),
                              N(CTL_E_OUTOFSTACKSPACE),
                              N(CTL_E_BADFILENAMEORNUMBER),
                              N(CTL_E_FILENOTFOUND),
                              N(CTL_E_BADFILEMODE),
                              N(CTL_E_FILEALREADYOPEN),
                              N(CTL_E_DEVICEIOERROR),
                              N(CTL_E_FILEALREADYEXISTS),
                              N(CTL_E_BADRECORDLENGTH),
                              N(CTL_E_DISKFULL),
                              N(CTL_E_BADRECORDNUMBER),
                              N(CTL_E_BADFILENAME),
                              N(CTL_E_TOOMANYFILES),
                              N(CTL_E_DEVICEUNAVAILABLE),
                              N(CTL_E_PERMISSIONDENIED),
                              N(CTL_E_DISKNOTREADY),
                              N(CTL_E_PATHFILEACCESSERROR),
                              N(CTL_E_PATHNOTFOUND),
                              N(CTL_E_INVALIDPATTERNSTRING),
                              N(CTL_E_INVALIDUSEOFNULL),
                              N(CTL_E_INVALIDFILEFORMAT),
                              N(CTL_E_INVALIDPROPERTYVALUE),
                              N(CTL_E_INVALIDPROPERTYARRAYINDEX),
                              N(CTL_E_SETNOTSUPPORTEDATRUNTIME),
                              N(CTL_E_SETNOTSUPPORTED),
                              N(CTL_E_NEEDPROPERTYARRAYINDEX),
                              N(CTL_E_SETNOTPERMITTED),
                              N(CTL_E_GETNOTSUPPORTEDATRUNTIME),
                              N(CTL_E_GETNOTSUPPORTED),
                              N(CTL_E_PROPERTYNOTFOUND),
                              N(CTL_E_INVALIDCLIPBOARDFORMAT),
                              N(CTL_E_INVALIDPICTURE),
                              N(CTL_E_PRINTERERROR),
                              N(CTL_E_CANTSAVEFILETOTEMP),
                              N(CTL_E_SEARCHTEXTNOTFOUND),
                              N(CTL_E_REPLACEMENTSTOOLONG),
                              {0, nullptr}};

// A span of the low 16 bits of an interface-facility code, both ends included. The group is the
// answer when the code lies in the span but not in names, so names must point to a terminated
// table and never be null.
struct Range {
    unsigned low, high;
    const char* group;
    const Name* names;
};

// Errors and successes can share a low word: OLE_E_OLEVERB is 0x80040000 and OLE_S_USEREG is
// 0x00040000. Both fall in the first range, and find tells them apart by comparing the whole code.
const Name itf_ole[] = {N(OLE_E_OLEVERB),
                        N(OLE_E_ADVF),
                        N(OLE_E_ENUM_NOMORE),
                        N(OLE_E_ADVISENOTSUPPORTED),
                        N(OLE_E_NOCONNECTION),
                        N(OLE_E_NOTRUNNING),
                        N(OLE_E_NOCACHE),
                        N(OLE_E_BLANK),
                        N(OLE_E_CLASSDIFF),
                        N(OLE_E_CANT_GETMONIKER),
                        N(OLE_E_CANT_BINDTOSOURCE),
                        N(OLE_E_STATIC),
                        N(OLE_E_PROMPTSAVECANCELLED),
                        N(OLE_E_INVALIDRECT),
                        N(OLE_E_WRONGCOMPOBJ),
                        N(OLE_E_INVALIDHWND),
                        N(OLE_E_NOT_INPLACEACTIVE),
                        N(OLE_E_CANTCONVERT),
                        N(OLE_E_NOSTORAGE),
                        N(DV_E_FORMATETC),
                        N(DV_E_DVTARGETDEVICE),
                        N(DV_E_STGMEDIUM),
                        N(DV_E_STATDATA),
                        N(DV_E_LINDEX),
                        N(DV_E_TYMED),
                        N(DV_E_CLIPFORMAT),
                        N(DV_E_DVASPECT),
                        N(DV_E_DVTARGETDEVICE_SIZE),
                        N(DV_E_NOIVIEWOBJECT),
                        N(OLE_S_USEREG),
                        N(OLE_S_STATIC),
                        N(OLE_S_MAC_CLIPFORMAT),
                        {0, nullptr}};
// DRAGDROP_E_NOTREGISTERED, 0x80040100, and DRAGDROP_S_DROP, 0x00040100, differ in the severity
// bit alone.
const Name itf_dragdrop[] = {N(DRAGDROP_E_NOTREGISTERED),
                             N(DRAGDROP_E_ALREADYREGISTERED),
                             N(DRAGDROP_E_INVALIDHWND),
                             N(DRAGDROP_S_DROP),
                             N(DRAGDROP_S_CANCEL),
                             N(DRAGDROP_S_USEDEFAULTCURSORS),
                             {0, nullptr}};
// These are 0x80040110 and 0x80040111; any other code in the range up to 0x011F comes out as plain
// CLASSFACTORY.
const Name itf_classfactory[] = {N(CLASS_E_NOAGGREGATION), N(CLASS_E_CLASSNOTAVAILABLE), {0, nullptr}};
// The single entry is the success code 0x00040130. The error code with the same low word,
// 0x80040130, does not match it and gets the group name DATA.
const Name itf_data[] = {N(DATA_S_SAMEFORMATETC), {0, nullptr}};
const Name itf_view[] = {N(VIEW_E_DRAW), N(VIEW_S_ALREADY_FROZEN), {0, nullptr}};
// Low words 0x0150 to 0x0155 have names here; the remaining ones up to 0x015F fall back to REGDB.
const Name itf_regdb[] = {
    N(REGDB_E_READREGDB),   N(REGDB_E_WRITEREGDB), N(REGDB_E_KEYMISSING), N(REGDB_E_INVALIDVALUE),
    N(REGDB_E_CLASSNOTREG), N(REGDB_E_IIDNOTREG),  {0, nullptr}};
const Name itf_cache[] = {N(CACHE_E_NOCACHE_UPDATED),
                          N(CACHE_S_FORMATETC_NOTSUPPORTED),
                          N(CACHE_S_SAMECACHE),
                          N(CACHE_S_SOMECACHES_NOTUPDATED),
                          {0, nullptr}};
// OLEOBJ_E_INVALIDVERB and OLEOBJ_S_INVALIDVERB are separate codes, 0x80040181 and 0x00040180, so
// their low words differ as well as their severity.
const Name itf_oleobj[] = {N(OLEOBJ_E_NOVERBS),           N(OLEOBJ_E_INVALIDVERB), N(OLEOBJ_S_INVALIDVERB),
                           N(OLEOBJ_S_CANNOT_DOVERB_NOW), N(OLEOBJ_S_INVALIDHWND), {0, nullptr}};
const Name itf_inplace[] = {
    N(INPLACE_E_NOTUNDOABLE), N(INPLACE_E_NOTOOLSPACE), N(INPLACE_S_TRUNCATED), {0, nullptr}};
const Name itf_convert10[] = {
    N(CONVERT10_E_OLESTREAM_GET),           N(CONVERT10_E_OLESTREAM_PUT),   N(CONVERT10_E_OLESTREAM_FMT),
    N(CONVERT10_E_OLESTREAM_BITMAP_TO_DIB), N(CONVERT10_E_STG_FMT),         N(CONVERT10_E_STG_NO_STD_STREAM),
    N(CONVERT10_E_STG_DIB_TO_BITMAP),       N(CONVERT10_S_NO_PRESENTATION), {0, nullptr}};
// The five codes run from 0x800401D0 to 0x800401D4.
const Name itf_clipbrd[] = {N(CLIPBRD_E_CANT_OPEN), N(CLIPBRD_E_CANT_EMPTY), N(CLIPBRD_E_CANT_SET),
                            N(CLIPBRD_E_BAD_DATA),  N(CLIPBRD_E_CANT_CLOSE), {0, nullptr}};
// Failure codes start at 0x800401E0 and the MK_S successes reuse the same low words, as
// MK_S_REDUCED_TO_SELF does with 0x000401E2. MK_E_NO_NORMALIZED is absent because its facility is
// 8, which puts it in table_windows.
const Name itf_mk[] = {N(MK_E_CONNECTMANUALLY),
                       N(MK_E_EXCEEDEDDEADLINE),
                       N(MK_E_NEEDGENERIC),
                       N(MK_E_UNAVAILABLE),
                       N(MK_E_SYNTAX),
                       N(MK_E_NOOBJECT),
                       N(MK_E_INVALIDEXTENSION),
                       N(MK_E_INTERMEDIATEINTERFACENOTSUPPORTED),
                       N(MK_E_NOTBINDABLE),
                       N(MK_E_NOTBOUND),
                       N(MK_E_CANTOPENFILE),
                       N(MK_E_MUSTBOTHERUSER),
                       N(MK_E_NOINVERSE),
                       N(MK_E_NOSTORAGE),
                       N(MK_E_NOPREFIX),
                       N(MK_E_ENUMERATION_FAILED),
                       N(MK_S_REDUCED_TO_SELF),
                       N(MK_S_ME),
                       N(MK_S_HIM),
                       N(MK_S_US),
                       N(MK_S_MONIKERALREADYREGISTERED),
                       {0, nullptr}};
// Sixteen entries cover the sixteen failure codes 0x800401F0 to 0x800401FF, so the group name CO
// is left for other codes with these low words, such as 0x000401F0.
const Name itf_co[] = {N(CO_E_NOTINITIALIZED),
                       N(CO_E_ALREADYINITIALIZED),
                       N(CO_E_CANTDETERMINECLASS),
                       N(CO_E_CLASSSTRING),
                       N(CO_E_IIDSTRING),
                       N(CO_E_APPNOTFOUND),
                       N(CO_E_APPSINGLEUSE),
                       N(CO_E_ERRORINAPP),
                       N(CO_E_DLLNOTFOUND),
                       N(CO_E_ERRORINDLL),
                       N(CO_E_WRONGOSFORAPP),
                       N(CO_E_OBJNOTREG),
                       N(CO_E_OBJISREG),
                       N(CO_E_OBJNOTCONNECTED),
                       N(CO_E_APPDIDNTREG),
                       N(CO_E_RELEASED),
                       {0, nullptr}};
// Interface-facility codes from 0x0200 up are also free for interfaces to define for themselves,
// so a foreign code such as 0x80040205 is reported as CONNECT too.
const Name itf_connect[] = {N(CONNECT_E_NOCONNECTION),
                            N(CONNECT_E_ADVISELIMIT),
                            N(CONNECT_E_CANNOTCONNECT),
                            N(CONNECT_E_OVERRIDDEN),
                            {0, nullptr}};

#undef N

// Holds the end mark alone, for ranges with a group name but no named codes. The search in it
// fails at once and the group is used; a null pointer instead would be dereferenced by find.
const Name none[] = {{0, nullptr}};

// The ranges do not overlap, so at most one matches and their order does not matter. Low words
// 0x0160 to 0x016F and those above 0x020F belong to none, and such codes get the facility with an
// empty name.
const Range itf_ranges[] = {
    {0x0000, 0x00FF, "OLE", itf_ole},
    {0x0100, 0x010F, "DRAGDROP", itf_dragdrop},
    {0x0110, 0x011F, "CLASSFACTORY", itf_classfactory},
    {0x0120, 0x012F, "MARSHAL", none},
    {0x0130, 0x013F, "DATA", itf_data},
    {0x0140, 0x014F, "VIEW", itf_view},
    {0x0150, 0x015F, "REGDB", itf_regdb},
    {0x0170, 0x017F, "CACHE", itf_cache},
    {0x0180, 0x018F, "OLEOBJ", itf_oleobj},
    {0x0190, 0x019F, "CLIENTSITE", none},
    {0x01A0, 0x01AF, "INPLACE", itf_inplace},
    {0x01B0, 0x01BF, "ENUM", none},
    {0x01C0, 0x01CF, "CONVERT10", itf_convert10},
    {0x01D0, 0x01DF, "CLIPBRD", itf_clipbrd},
    {0x01E0, 0x01EF, "MK", itf_mk},
    {0x01F0, 0x01FF, "CO", itf_co},
    {0x0200, 0x020F, "CONNECT", itf_connect},
};

// Compares all 32 bits, severity included, and returns a string literal that the caller need not
// free. Null means the code is not listed.
const char* find(const Name* table, HRESULT hr) {
    for (; table->name; ++table)
        if (table->code == hr) return table->name;
    return nullptr;
}

// Copies text into [at, end) cut to fit with its terminator; returns the
// byte after the terminator (end when nothing fitted).
char* put(char* at, char* end, const char* text) {
    // Reached with at equal to end when an earlier put used up the buffer; nothing is written
    // then, so calls can be chained without checks between them.
    if (at >= end) return end;
    size_t n = std::strlen(text);
    // At least one byte is left here, so the subtraction cannot wrap. With 5 bytes left, "E_FAIL"
    // is cut to "E_FA" and its terminator takes the fifth.
    if (n > size_t(end - at) - 1) n = size_t(end - at) - 1;
    std::memcpy(at, text, n);
    at[n] = '\0';
    return at + n + 1;
}

} // namespace

// Writes two terminated strings one after the other: the facility, then the code's name. E_FAIL
// needs 21 bytes, 14 for "FACILITY_NULL" and 7 for "E_FAIL"; with a size of 16 the second string
// is cut to "E". When the first string fills the buffer, no second one is written, so a reader
// must not look for it beyond size.
extern "C" void HRtoString(HRESULT hr, int size, char* buffer) {
    if (!buffer || size <= 0) return;
    char* end = buffer + size;
    // Leaves two empty strings in place before the lookup, which is what the caller gets for a
    // facility the switch does not know. With a size of 1 only the first terminator fits.
    put(put(buffer, end, ""), end, "");
    const char* facility = nullptr;
    const char* name = nullptr;
    const Name* table = nullptr;
    // The shift drops the code part and the mask keeps 13 bits, clearing severity and the two bits
    // below it: 0x80070005 gives 0x8007, then 7. Successes and failures of a facility therefore
    // take the same case. The cast to unsigned keeps the sign bit from being copied down by the
    // shift.
    switch ((unsigned(hr) >> 16) & 0x1FFF) {
    case 0:
    // Codes of facility 7 are reported under the same facility text as those of facility 0, so
    // E_INVALIDARG, 0x80070057, comes out as "FACILITY_NULL" and "E_INVALIDARG".
    case 7:
        facility = "FACILITY_NULL", table = table_null;
        break;
    case 1:
        facility = "FACILITY_RPC", table = table_rpc;
        break;
    case 2:
        facility = "FACILITY_DISPATCH", table = table_dispatch;
        break;
    case 3:
        facility = "FACILITY_STORAGE", table = table_storage;
        break;
    case 8:
        facility = "FACILITY_WINDOWS", table = table_windows;
        break;
    case 10:
        facility = "FACILITY_CONTROL", table = table_control;
        break;
    // This facility is shared by many groups of codes, so the low word first picks a range and the
    // name is then sought in that range's own table. The table pointer stays null, which keeps the
    // common lookup after the switch from replacing the name.
    case 4: {
        facility = "FACILITY_ITF";
        const unsigned low = unsigned(hr) & 0xFFFF;
        // For 0x80040154 the low word 0x0154 falls in the REGDB range and gives
        // REGDB_E_CLASSNOTREG, while 0x8004015F falls in the same range without an entry and gives
        // "REGDB".
        for (const auto& r : itf_ranges)
            if (low >= r.low && low <= r.high) {
                name = find(r.names, hr);
                if (!name) name = r.group;
            }
        break;
    }
    // Returns with both strings still empty, so an unknown facility can be told from a known one
    // with an unlisted code, which does get its facility text.
    default:
        return;
    }
    // Skipped for the interface facility, whose name is already settled. For the others a miss
    // leaves the name null.
    if (table) name = find(table, hr);
    // The inner put returns the byte after the facility's terminator, which is where the name
    // starts. An unlisted code gets an empty second string rather than a null passed to strlen.
    put(put(buffer, end, facility), end, name ? name : "");
}
