// Internal entry of the general span intersection with an output bound.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// BSxbzs4 writing at most `room` hits; a further hit gives 44.
void xbzs4(BScurve* span1, BScurve* span2, int32_t room, int32_t* n, double* points, double* par1,
           double* par2, int16_t* loose, int32_t* rc);

// Node polygons (BSspnndptpr) that xbzs4 computed and pole collinearity
// (BScollinmn2) of spans met by the Bezier span intersector while a
// NodeMemoScope is open on this thread, so that a span met again in the same
// outer call is not worked on again. An entry is found only for a span that equals it bit
// for bit under the same tolerance table, so the results are the same.
struct NodeMemo {
    static constexpr int kEntries = 8;
    static constexpr int kNodes = 76;
    struct Entry {
        bool used = false;
        int16_t order, rational, periodic;
        int32_t num_poles, num_knots;
        double poles[3 * 16], weights[16], knots[32], params[19];
        bool has_nodes, has_collinear;
        int16_t collinear;
        int32_t n;
        double points[3 * kNodes], nodes[kNodes], deviation;
    };
    Entry entry[kEntries];
    int next = 0;
};

// BScollinmn2 of the span's poles and weights pointer, through the open memo.
void span_collinear(BScurve* span, int16_t* collinear, int32_t* rc);

// Opens memo for xbzs4 on this thread unless one is open already (the outer
// one then serves); pause instead closes any open memo for the scope.
class NodeMemoScope {
  public:
    explicit NodeMemoScope(NodeMemo* memo);
    ~NodeMemoScope();
    NodeMemoScope(const NodeMemoScope&) = delete;
    NodeMemoScope& operator=(const NodeMemoScope&) = delete;

  private:
    NodeMemo* saved_;
};

} // namespace splinemath::detail
