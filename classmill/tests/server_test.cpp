// The server's class objects, the IID enumerator and the interface map,
// over counting fakes.
#include "classmill_server.h"

#include "sorrelin/com/connection.h"
#include "sorrelin/com/hresults.h"

#include "counted.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Checks the server entry points, the IID enumerator and the interface map by their results and by
// the reference counts of fakes. Map objects come from create, which asks a class object for one
// instance and releases the factory, so the caller owns just the returned object; the enumerator
// comes from YCreateYEnumLPIID. Live instances and locks count for the whole module, and several
// tests expect DllCanUnloadNow to give S_OK, so a test that left an object behind would break
// others.
template <class T> T* create(const CLSID& clsid, const IID& iid) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    T* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    return object;
}

} // namespace

TEST(Server, ClassObjectsAnswerTheirClassesOnly) {
    // Non-null, so that the null written on failure can be seen.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(&CLSID_YEnumLPIID, &IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DllGetClassObject(&IID_IDispatch, &IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(DllGetClassObject(&CLSID_YEnumLPIID, &IID_IClassFactory, nullptr), E_INVALIDARG);
    ASSERT_EQ(DllGetClassObject(&CLSID_StdInterfaceMap, &IID_IUnknown, &out), S_OK);
    auto* unknown = static_cast<IUnknown*>(out);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    Counted outer;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    // The class is the interface map, which does not offer the enumerator's interface; the
    // instance made for the query must be destroyed again.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IYEnumLPIID, &out), E_NOINTERFACE);
    EXPECT_EQ(DllCanUnloadNow(), S_OK); // the failed instance is gone
    // Both pointers count on one class object: first 1 is left, then 0.
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
}

TEST(Server, CannotUnloadWhileAnObjectOrALockLives) {
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(&CLSID_YEnumLPIID, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    // No lock is held yet, so there is none to give back.
    EXPECT_EQ(factory->LockServer(FALSE), E_UNEXPECTED);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->Release(), 1u); // the lock holds it
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    IUnknown* e = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&e)), S_OK);
    // Unlocking drops the lock's reference, the only one left; without this extra one the factory
    // would be gone before its last use.
    factory->AddRef();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(e->Release(), 0u);
    // The factory is still referenced here: a class object reference by itself does not keep the
    // module loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(IidEnumerator, KeepsManyEntriesInIndexOrderAndClonesThem) {
    IYEnumLPIID* e = nullptr;
    ASSERT_EQ(YCreateYEnumLPIID(&IID_IYEnumLPIID, reinterpret_cast<void**>(&e)), S_OK);
    // The enumerator stores these addresses and not copies, so the vector gets its full size first
    // and must not grow afterwards.
    std::vector<IID> iids(40);
    ASSERT_EQ(e->SetCount(40), S_OK);
    for (ULONG i = 0; i < 40; ++i) {
        iids[i].Data1 = i;
        ASSERT_EQ(e->SetAt(&iids[i], i), S_OK);
    }
    EXPECT_EQ(e->SetAt(&iids[0], 40), E_INVALIDARG);
    const IID* got[40];
    ULONG n = 0;
    // Stops at index 38 to leave the clone two entries, read one at a time up to the end.
    ASSERT_EQ(e->Next(38, got, &n), S_OK);
    for (ULONG i = 0; i < 38; ++i)
        EXPECT_EQ(got[i], &iids[i]);
    IYEnumLPIID* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, got, &n), S_OK);
    EXPECT_EQ(got[0], &iids[38]);
    EXPECT_EQ(clone->Next(1, got, &n), S_OK); // the last entry
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(got[0], &iids[39]);
    EXPECT_EQ(clone->Next(1, got, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    clone->Reset();
    EXPECT_EQ(clone->Next(2, got, nullptr), E_INVALIDARG);
    EXPECT_EQ(clone->Skip(0xFFFFFFF0u), S_FALSE); // no wrap
    EXPECT_EQ(clone->Next(1, got, nullptr), S_FALSE);
    clone->Reset();
    // Ends on index 39, the last entry, which still counts as success.
    EXPECT_EQ(clone->Skip(39), S_OK);
    void* plain = nullptr;
    EXPECT_EQ(clone->QueryInterface(IID_IEnumLPIID, &plain), S_OK);
    EXPECT_EQ(plain, clone);
    clone->Release();
    EXPECT_EQ(clone->QueryInterface(IID_IDispatch, &plain), E_NOINTERFACE);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(InterfaceMap, SetAtReplacesAndRemoveKeyReleases) {
    auto* map = create<IStdInterfaceMap>(CLSID_StdInterfaceMap, IID_IStdInterfaceMap);
    ASSERT_NE(map, nullptr);
    Counted key, first, second;
    EXPECT_EQ(map->IsEmpty(), S_OK);
    ASSERT_EQ(map->SetAt(&key, &first, 7), S_OK);
    // The same key keeps its one entry and its one reference; only the object and the value
    // change, and first is given back.
    ASSERT_EQ(map->SetAt(&key, &second, 8), S_OK);
    ULONG count = 0;
    map->GetCount(&count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(map->IsEmpty(), S_FALSE);
    EXPECT_EQ(key.refs, 2u);
    EXPECT_EQ(first.refs, 1u);
    IUnknown* object = nullptr;
    DWORD value = 0;
    ASSERT_EQ(map->Lookup(&key, &object, &value), S_OK);
    EXPECT_EQ(object, &second);
    EXPECT_EQ(value, 8u);
    object->Release();
    EXPECT_EQ(map->Lookup(&first, &object, &value), S_FALSE);
    EXPECT_EQ(map->RemoveKey(&key), S_OK);
    map->GetCount(&count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(map->RemoveKey(&key), E_UNEXPECTED);
    EXPECT_EQ(key.refs, 1u);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(map->Release(), 0u);
}

TEST(InterfaceMap, WalksEveryEntryOnceAndReusesStorageAfterRemoveAll) {
    auto* map = create<IStdInterfaceMap>(CLSID_StdInterfaceMap, IID_IStdInterfaceMap);
    ASSERT_NE(map, nullptr);
    std::vector<Counted> keys(45);
    Counted object;
    POSITION pos = POSITION_BEFORE_START;
    IUnknown *k = nullptr, *o = nullptr;
    DWORD v = 0;
    // The second round runs on a map emptied by RemoveAll and must behave like a new one.
    for (int round = 0; round < 2; ++round) {
        map->GetStartPosition(&pos);
        EXPECT_EQ(pos, nullptr);
        EXPECT_EQ(map->GetNextAssoc(&pos, &k, &o, &v), E_UNEXPECTED);
        // Odd entries share one object and even ones have none; the value is the index, so the
        // walk can find the key expected for each entry.
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_EQ(map->SetAt(&keys[i], i % 2 ? &object : nullptr, DWORD(i)), S_OK);
        std::set<IUnknown*> seen;
        map->GetStartPosition(&pos);
        EXPECT_EQ(pos, POSITION_BEFORE_START);
        // GetNextAssoc clears pos with the last entry, which ends the loop.
        while (pos) {
            ASSERT_EQ(map->GetNextAssoc(&pos, &k, &o, &v), S_OK);
            EXPECT_TRUE(seen.insert(k).second);
            EXPECT_EQ(k, &keys[v]);
            EXPECT_EQ(o, v % 2 ? &object : nullptr);
            k->Release();
            if (o) o->Release();
        }
        EXPECT_EQ(seen.size(), keys.size());
        // Emptied storage is not handed out again (the sanitizer sees it).
        EXPECT_EQ(map->RemoveAll(), S_OK);
        for (const auto& key : keys)
            EXPECT_EQ(key.refs, 1u);
        EXPECT_EQ(object.refs, 1u);
    }
    ASSERT_EQ(map->SetAt(&keys[0], &object, 1), S_OK);
    EXPECT_EQ(map->Release(), 0u); // releases what it holds
    EXPECT_EQ(keys[0].refs, 1u);
    EXPECT_EQ(object.refs, 1u);
}
