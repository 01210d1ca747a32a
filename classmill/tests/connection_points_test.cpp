// Connection points over counting fakes: every reference a scenario takes
// is given back by its end.
#include "classmill_connect.h"

#include "sorrelin/com/hresults.h"

#include "counted.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives connection points, their enumerators and their containers through the COM interfaces and
// checks results together with exact reference counts. The fakes start at 1 for the test itself
// and never delete themselves, so a count above 1 shows that a point, an enumerator or a caller
// still holds one. Tests on the Point fixture get a fresh point and 40 sinks; its TearDown drops
// the point first and then expects the sinks and the container back at 1. Whatever a test queried,
// cloned or fetched it must therefore release itself.
constexpr IID IID_IOutgoing = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID IID_IOther = {0x12345679, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// A sink that answers the outgoing interface (or refuses it) and counts.
struct Sink final : IUnknown {
    ULONG refs = 1;
    // Cleared to make Advise meet a sink that has IUnknown but not the outgoing interface.
    bool answers = true;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (!(iid == IID_IUnknown || (answers && iid == IID_IOutgoing))) return E_NOINTERFACE;
        *out = this;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

// A fake point of an interface.
struct FakePoint : IConnectionPoint {
    ULONG refs = 1;
    IID iid;
    // Set to a failure code to make this point fail when a container asks it for its interface
    // during a search.
    HRESULT fail = S_OK;
    explicit FakePoint(const IID& i) : iid(i) {}
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetConnectionInterface(IID* out) override {
        if (FAILED(fail)) return fail;
        *out = iid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

// Gives the caller a new reference from QueryInterface, which it must release. The check is
// EXPECT_EQ because the ASSERT macros return without a value and so do not compile in a function
// with a result.
IConnectionPoint* point_of(IUnknown* outer) {
    void* p = nullptr;
    EXPECT_EQ(outer->QueryInterface(IID_IConnectionPoint, &p), S_OK);
    return static_cast<IConnectionPoint*>(p);
}

class Point : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(CreateStdConnectionPoint(nullptr, &IID_IOutgoing, &container, &outer), S_OK);
        cp = point_of(outer);
        cp->Release(); // the outer reference keeps it
    }
    void TearDown() override {
        // Null when creation failed in SetUp, since TearDown still runs then, or when the test
        // dropped the point itself.
        if (outer) {
            EXPECT_EQ(outer->Release(), 0u);
        }
        // Checked after the point is gone, because its end is what gives back sinks a test left
        // advised.
        for (auto& s : sinks)
            EXPECT_EQ(s.refs, 1u);
        EXPECT_EQ(container.refs, 1u);
    }
    Counted container;
    IUnknown* outer = nullptr;
    // Borrowed: valid only while outer holds the point.
    IConnectionPoint* cp = nullptr;
    // Sized once, so the sink addresses handed to Advise stay put.
    std::vector<Sink> sinks = std::vector<Sink>(40);
};

} // namespace

TEST_F(Point, CookiesStartAtOneAndAFreedOneIsGivenOutAgain) {
    DWORD a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(cp->Advise(&sinks[0], &a), S_OK);
    ASSERT_EQ(cp->Advise(&sinks[1], &b), S_OK);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(sinks[0].refs, 2u);
    ASSERT_EQ(cp->Unadvise(1), S_OK);
    EXPECT_EQ(sinks[0].refs, 1u);
    ASSERT_EQ(cp->Advise(&sinks[2], &c), S_OK);
    EXPECT_EQ(c, 1u);
    // With no free slot left the next one follows the live entries.
    ASSERT_EQ(cp->Advise(&sinks[3], &d), S_OK);
    // Cookies 1 and 2 are live, so the new one is 3.
    EXPECT_EQ(d, 3u);
}

TEST_F(Point, FreedSlotsAreReusedLowestFirstAfterTheLastWasTaken) {
    // Taking the last free slot leaves the lowest unknown; slots freed after
    // that must be found again.
    std::vector<DWORD> cookies(20);
    // Fills cookies 1 to 20.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(cp->Advise(&sinks[i], &cookies[i]), S_OK);
    ASSERT_EQ(cp->Unadvise(5), S_OK);
    DWORD c = 0;
    ASSERT_EQ(cp->Advise(&sinks[20], &c), S_OK);
    EXPECT_EQ(c, 5u);
    // Freed as 9 then 3 but given out as 3 then 9, so the lowest slot wins over the first one
    // freed.
    ASSERT_EQ(cp->Unadvise(9), S_OK);
    ASSERT_EQ(cp->Unadvise(3), S_OK);
    ASSERT_EQ(cp->Advise(&sinks[21], &c), S_OK);
    EXPECT_EQ(c, 3u);
    ASSERT_EQ(cp->Advise(&sinks[22], &c), S_OK);
    EXPECT_EQ(c, 9u);
    ASSERT_EQ(cp->Advise(&sinks[23], &c), S_OK);
    EXPECT_EQ(c, 21u);
    // Growth past the first table keeps every sink.
    for (int i = 24; i < 40; ++i)
        ASSERT_EQ(cp->Advise(&sinks[i], &c), S_OK);
    // Sixteen more sinks follow cookie 21, ending at 21 + 16 = 37; that is 40 advised less the 3
    // removed.
    EXPECT_EQ(c, 37u);
    for (DWORD k = 1; k <= 37; ++k)
        EXPECT_EQ(cp->Unadvise(k), S_OK) << k;
}

TEST_F(Point, RejectsBadCookiesSinksAndOutPointers) {
    DWORD c = 7;
    EXPECT_EQ(cp->Unadvise(0), E_INVALIDARG);
    ASSERT_EQ(cp->Advise(&sinks[0], &c), S_OK);
    // Cookie 1 is the only live one: 1000 and 2 name no sink, and 1 itself stops being accepted
    // once it is used.
    EXPECT_EQ(cp->Unadvise(1000), E_INVALIDARG);
    EXPECT_EQ(cp->Unadvise(2), E_INVALIDARG);
    EXPECT_EQ(cp->Unadvise(1), S_OK);
    EXPECT_EQ(cp->Unadvise(1), E_INVALIDARG);
    EXPECT_EQ(cp->Advise(nullptr, &c), E_INVALIDARG);
    EXPECT_EQ(cp->Advise(&sinks[0], nullptr), E_INVALIDARG);
    sinks[1].answers = false;
    EXPECT_EQ(cp->Advise(&sinks[1], &c), E_NOINTERFACE);
    // A refused Advise leaves 0, which is no valid cookie, as the first check of this test shows.
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(cp->EnumConnections(nullptr), E_INVALIDARG);
    EXPECT_EQ(cp->GetConnectionInterface(nullptr), E_INVALIDARG);
    EXPECT_EQ(cp->GetConnectionPointContainer(nullptr), E_INVALIDARG);
    IConnectionPointContainer* cpc = nullptr;
    EXPECT_EQ(cp->GetConnectionPointContainer(&cpc), E_NOINTERFACE); // what the container answers
    IID iid{};
    EXPECT_EQ(cp->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualGUID(iid, IID_IOutgoing));
    IUnknown* none = nullptr;
    EXPECT_EQ(CreateStdConnectionPoint(nullptr, &IID_IOutgoing, nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(CreateStdConnectionPoint(nullptr, &IID_IOutgoing, &container, nullptr), E_INVALIDARG);
}

TEST_F(Point, EnumeratesLiveSinksInSlotOrder) {
    IEnumConnections* e = nullptr;
    // An empty point still hands out an enumerator that must be released; S_FALSE only tells that
    // it has no entries.
    ASSERT_EQ(cp->EnumConnections(&e), S_FALSE);
    CONNECTDATA item[3];
    ULONG fetched = 9;
    EXPECT_EQ(e->Next(1, item, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Release(), 0u);

    DWORD c;
    for (int i = 0; i < 3; ++i)
        cp->Advise(&sinks[i], &c);
    cp->Unadvise(2);
    ASSERT_EQ(cp->EnumConnections(&e), S_OK);
    // A null count is accepted for one item but not for two. The refused call does not move the
    // position, so the call after it still gets cookie 1.
    EXPECT_EQ(e->Next(2, item, nullptr), E_INVALIDARG);
    EXPECT_EQ(e->Next(1, item, nullptr), S_OK);
    EXPECT_EQ(item[0].pUnk, &sinks[0]);
    EXPECT_EQ(item[0].dwCookie, 1u);
    EXPECT_EQ(sinks[0].refs, 4u); // its own, the point, the enumerator, the caller
    item[0].pUnk->Release();
    IEnumConnections* clone = nullptr;
    // The clone starts where e stands, after cookie 1; with cookie 2 removed, only cookie 3 is
    // left for it.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(3, item, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(item[0].pUnk, &sinks[2]);
    EXPECT_EQ(item[0].dwCookie, 3u);
    EXPECT_EQ(item[1].pUnk, nullptr);
    item[0].pUnk->Release();
    // Going from index 1 to 2 reaches the end of the two entries, and that already gives S_FALSE;
    // after a Reset, one step to index 1 gives S_OK.
    EXPECT_EQ(e->Skip(1), S_FALSE);
    e->Reset();
    EXPECT_EQ(e->Skip(0xFFFFFFFFu), S_FALSE); // no wrap past the end
    EXPECT_EQ(e->Next(1, item, &fetched), S_FALSE);
    e->Reset();
    EXPECT_EQ(e->Skip(1), S_OK);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
    cp->Unadvise(1);
    cp->Unadvise(3);
}

TEST_F(Point, AReleasedEnumeratorIsTheOneHandedOutNext) {
    DWORD c;
    cp->Advise(&sinks[0], &c);
    IEnumConnections *first = nullptr, *second = nullptr, *third = nullptr;
    ASSERT_EQ(cp->EnumConnections(&first), S_OK);
    ASSERT_EQ(cp->EnumConnections(&second), S_OK);
    EXPECT_NE(first, second);
    // Goes back to the point's pool instead of being destroyed, which is why the next request
    // returns the same address.
    second->Release();
    EXPECT_EQ(sinks[0].refs, 3u); // the pooled one gave its sink back
    ASSERT_EQ(cp->EnumConnections(&third), S_OK);
    EXPECT_EQ(third, second);
    third->Release();
    first->Release();
    cp->Unadvise(c);
}

TEST_F(Point, EnumeratorsOutlivingTheirPointFreeThemselves) {
    DWORD c;
    cp->Advise(&sinks[0], &c);
    IEnumConnections *e = nullptr, *pooled = nullptr;
    ASSERT_EQ(cp->EnumConnections(&e), S_OK);
    ASSERT_EQ(cp->EnumConnections(&pooled), S_OK);
    pooled->Release();
    // One enumerator is in use and one is in the pool: the pooled one and the advised reference go
    // with the point, while e keeps its own reference and works on.
    EXPECT_EQ(outer->Release(), 0u); // the point dies with a sink still advised
    // Keeps TearDown from releasing the point a second time.
    outer = nullptr;
    EXPECT_EQ(sinks[0].refs, 2u); // the enumerator's copy
    CONNECTDATA item;
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(1, &item, &fetched), S_OK);
    item.pUnk->Release();
    EXPECT_EQ(e->Release(), 0u); // freed, not pooled (the sanitizer sees any use)
}

TEST_F(Point, ControllingUnknownTakesTheInnerReferences) {
    Counted client;
    IUnknown* pair = nullptr;
    ASSERT_EQ(CreateStdConnectionPoint(&client, &IID_IOutgoing, &container, &pair), S_OK);
    IConnectionPoint* inner = point_of(pair); // AddRef goes to the client
    EXPECT_EQ(client.refs, 2u);
    void* again = nullptr;
    EXPECT_EQ(pair->QueryInterface(IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again, pair);
    EXPECT_EQ(pair->QueryInterface(IID_IOther, &again), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    // Counted on the client, but inner is part of the object behind pair, so it has to go before
    // the last release of pair.
    inner->Release();
    EXPECT_EQ(client.refs, 1u);
    EXPECT_EQ(pair->Release(), 1u); // the QueryInterface for IUnknown
    EXPECT_EQ(pair->Release(), 0u);
}

TEST(Container, FindsTheOnePointOfAnInterface) {
    FakePoint a(IID_IOutgoing), b(IID_IOther), c(IID_IOther);
    {
        IConnectionPoint* points[] = {&a, &b, &c};
        IUnknown* outer = nullptr;
        ASSERT_EQ(CreateStdConnectionPointContainer(nullptr, 3, points, &outer), S_OK);
        EXPECT_EQ(a.refs, 2u);
        void* p = nullptr;
        ASSERT_EQ(outer->QueryInterface(IID_IConnectionPointContainer, &p), S_OK);
        auto* cpc = static_cast<IConnectionPointContainer*>(p);
        IConnectionPoint* found = nullptr;
        EXPECT_EQ(cpc->FindConnectionPoint(IID_IOutgoing, &found), S_OK);
        EXPECT_EQ(found, &a);
        found->Release();
        // Two points share this interface, so the search refuses to pick one.
        EXPECT_EQ(cpc->FindConnectionPoint(IID_IOther, &found), CONNECT_E_NOCONNECTION); // two
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(cpc->FindConnectionPoint(IID_IUnknown, &found), CONNECT_E_NOCONNECTION);
        b.fail = E_UNEXPECTED;
        // The match a comes first in the array, yet the failure of b decides the result: the
        // search goes on past a match.
        EXPECT_EQ(cpc->FindConnectionPoint(IID_IOutgoing, &found), E_UNEXPECTED);
        EXPECT_EQ(cpc->FindConnectionPoint(IID_IOutgoing, nullptr), E_INVALIDARG);

        IEnumConnectionPoints* e = nullptr;
        ASSERT_EQ(cpc->EnumConnectionPoints(&e), S_OK);
        IConnectionPoint* got[4];
        ULONG n = 0;
        EXPECT_EQ(e->Next(4, got, &n), S_FALSE);
        ASSERT_EQ(n, 3u);
        EXPECT_EQ(got[2], &c);
        EXPECT_EQ(got[3], nullptr);
        for (ULONG i = 0; i < n; ++i)
            got[i]->Release();
        e->Reset();
        EXPECT_EQ(e->Skip(2), S_OK);
        IEnumConnectionPoints* clone = nullptr;
        // Copies position 2 as well, so its single item is c.
        ASSERT_EQ(e->Clone(&clone), S_OK);
        EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
        EXPECT_EQ(got[0], &c);
        got[0]->Release();
        EXPECT_EQ(clone->Release(), 0u);
        EXPECT_EQ(e->Release(), 0u);
        cpc->Release();
        EXPECT_EQ(outer->Release(), 0u);
    }
    EXPECT_EQ(a.refs, 1u);
    EXPECT_EQ(b.refs, 1u);
    EXPECT_EQ(c.refs, 1u);
}

TEST(Container, RejectsMissingPointsAndOutPointers) {
    FakePoint a(IID_IOutgoing);
    IConnectionPoint* with_null[] = {&a, nullptr};
    // A non-null start value shows that the failed call writes null.
    IUnknown* outer = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CreateStdConnectionPointContainer(nullptr, 2, with_null, &outer), E_INVALIDARG);
    EXPECT_EQ(outer, nullptr);
    EXPECT_EQ(CreateStdConnectionPointContainer(nullptr, 1, nullptr, &outer), E_INVALIDARG);
    EXPECT_EQ(CreateStdConnectionPointContainer(nullptr, 1, with_null, nullptr), E_INVALIDARG);
    IEnumConnectionPoints* e = nullptr;
    EXPECT_EQ(CreateStdEnumConnectionPoints(2, with_null, &e), E_INVALIDARG);
    EXPECT_EQ(CreateStdEnumConnectionPoints(0, nullptr, nullptr), E_INVALIDARG);
    ASSERT_EQ(CreateStdEnumConnectionPoints(0, nullptr, &e), S_FALSE);
    ULONG n = 5;
    IConnectionPoint* got;
    EXPECT_EQ(e->Next(1, &got, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(e->Release(), 0u);
    // The rejected arrays began with this valid point, so a reference taken and kept before the
    // null was found would show here.
    EXPECT_EQ(a.refs, 1u);
}

TEST(StandaloneConnections, CopyTheirDataAndHoldTheSinks) {
    Sink s[2];
    CONNECTDATA data[2] = {{&s[0], 4}, {&s[1], 9}};
    IEnumConnections* e = nullptr;
    ASSERT_EQ(CreateStdEnumConnections(2, data, &e), S_OK);
    EXPECT_EQ(s[0].refs, 2u);
    // Changed after creation to show that the enumerator has its own copy; it still reports 9.
    data[1].dwCookie = 0;
    CONNECTDATA got[2];
    ULONG n = 0;
    EXPECT_EQ(e->Next(2, got, &n), S_OK);
    EXPECT_EQ(got[1].dwCookie, 9u);
    got[0].pUnk->Release();
    got[1].pUnk->Release();
    IEnumConnections* clone = nullptr;
    // Both entries were read, so the clone starts at the end.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, got, &n), S_FALSE);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(s[0].refs, 1u);
    EXPECT_EQ(s[1].refs, 1u);
    CONNECTDATA bad[1] = {{nullptr, 1}};
    EXPECT_EQ(CreateStdEnumConnections(1, bad, &e), E_INVALIDARG);
    EXPECT_EQ(CreateStdEnumConnections(1, nullptr, &e), E_INVALIDARG);
    EXPECT_EQ(CreateStdEnumConnections(0, nullptr, nullptr), E_INVALIDARG);
    ASSERT_EQ(CreateStdEnumConnections(0, nullptr, &e), S_FALSE);
    EXPECT_EQ(e->Release(), 0u);
}
