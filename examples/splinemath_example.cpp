// A small client of libsplinemath: allocates a curve, fills it and releases it.
#include <splinemath.h>

#include <cstdio>

int main() {
    int32_t rc = 0;
    BScurve* curve = nullptr;
    BSalloccv(4, 4, FALSE, 0, &curve, &rc);
    if (rc != 0) {
        std::printf("allocation failed: %d\n", rc);
        return 1;
    }
    curve->order = 4;
    curve->num_poles = 4;
    curve->num_knots = 8;
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double poles[12] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    BSblkmv(sizeof knots, knots, curve->knots);
    BSblkmv(sizeof poles, poles, curve->poles);
    std::printf("cubic with %d poles, %d knots\n", curve->num_poles, curve->num_knots);
    BSfreecv(&rc, curve);
    return rc == 0 ? 0 : 1;
}
