// Every allocation of a connection-point scenario failing in turn: each
// call gives E_OUTOFMEMORY or succeeds, and every reference comes back.
#include "classmill_connect.h"
#include "failing_new.h"

#include "sorrelin/com/hresults.h"

#include <gtest/gtest.h>

namespace {

// Repeats one scenario with fail_new_countdown set to 1, 2 and so on up to 59, so that the failure
// falls on a later allocation each time. A round creates a point, advises 20 sinks, and opens,
// clones and releases enumerators, going on after failures so that later calls meet the state they
// left. Once the point is gone, the sinks must be back at one reference.
constexpr IID IID_IOutgoing = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

struct Sink : IUnknown {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

bool ok_or_oom(HRESULT hr) {
    return hr == S_OK || hr == S_FALSE || hr == E_OUTOFMEMORY;
}

} // namespace

TEST(ConnectionPointsOutOfMemory, FailEachAllocationCleanly) {
    for (int k = 1; k < 60; ++k) {
        Sink container, sinks[20];
        {
            sorrelin_test::fail_new_countdown = k;
            IUnknown* outer = nullptr;
            HRESULT hr = CreateStdConnectionPoint(nullptr, &IID_IOutgoing, &container, &outer);
            ASSERT_TRUE(ok_or_oom(hr));
            // Nothing was made, so nothing needs releasing, and the next round sets the countdown
            // anew.
            if (hr != S_OK) continue;
            void* p = nullptr;
            outer->QueryInterface(IID_IConnectionPoint, &p);
            auto* cp = static_cast<IConnectionPoint*>(p);
            for (auto& s : sinks) {
                DWORD c = 0;
                hr = cp->Advise(&s, &c);
                ASSERT_TRUE(ok_or_oom(hr));
                // A failed Advise must not keep a reference to the sink.
                EXPECT_EQ(s.refs, hr == S_OK ? 2u : 1u);
            }
            for (int round = 0; round < 3; ++round) {
                IEnumConnections* e = nullptr;
                hr = cp->EnumConnections(&e);
                ASSERT_TRUE(ok_or_oom(hr));
                if (FAILED(hr)) {
                    EXPECT_EQ(e, nullptr);
                    continue;
                }
                IEnumConnections* clone = nullptr;
                hr = e->Clone(&clone);
                ASSERT_TRUE(ok_or_oom(hr));
                if (clone) clone->Release();
                e->Release();
            }
            cp->Release();
            EXPECT_EQ(outer->Release(), 0u);
            // Switched off before the checks below, and again after the loop because a round can
            // leave early.
            sorrelin_test::fail_new_countdown = 0;
        }
        for (auto& s : sinks)
            EXPECT_EQ(s.refs, 1u) << k;
    }
    sorrelin_test::fail_new_countdown = 0;
}
