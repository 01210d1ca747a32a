/* The routines of the product family's mathematics library (numerics) and
 * its 3-D and 2-D geometry libraries (geometry3, geometry2) that geometry
 * location calls, as tables bound by ordinal. Those libraries are not on
 * this machine: every slot starts unbound (null), and a caller treats an
 * unbound routine as a failed one. Tests install their own routines. What
 * the records hold beyond their sizes belongs to those libraries. */
#ifndef SORRELIN_GEOMLIBS_H
#define SORRELIN_GEOMLIBS_H

#include <stddef.h>

#define SORRELIN_GEOMLIBS_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* A typed geometry record: its address and its type code. */
typedef struct GeomDescriptor {
    const void* geometry;
    unsigned char type;
} GeomDescriptor;

/* A working record of numerics: a converted region or a box. */
typedef struct NumericsRecord {
    double data[16];
} NumericsRecord;

/* A region of kind 0 (72 bytes), passed by value. */
typedef struct GeomRegion0 {
    double data[9];
} GeomRegion0;

/* Out flags: located (0 not located), error (non-zero: failed). */
typedef void (*GeomAskFn)(const GeomDescriptor* geometry, int* flag, int* error);
typedef void (*GeomTestFn)(const GeomDescriptor* geometry, const void* region, int* located, int* error);

typedef struct Geometry2Routines {
    GeomAskFn ask322;
    /* x, y and a tolerance of the region, then the geometry. */
    void (*point233)(double x, double y, double tolerance, const GeomDescriptor* geometry, int* located,
                     int* error);
    void (*point345)(double x, double y, double tolerance, const GeomDescriptor* geometry, int* located,
                     int* error);
    /* A buffer for count x, y pairs (null: failed); released by free205. */
    double* (*alloc204)(int count);
    void (*free205)(double* buffer);
    /* A fence of count x, y pairs (null: failed); released by free117. */
    void* (*fence116)(int count, const double* xy);
    void (*free117)(void* fence);
    void (*fence234)(const GeomDescriptor* geometry, const void* fence, int* located, int* error);
} Geometry2Routines;

typedef struct Geometry3Routines {
    GeomAskFn ask203;
    GeomTestFn test158, test351, test362, test361, test369;
    void (*test207)(const GeomDescriptor* geometry, GeomRegion0 region, int* located, int* error);
    /* The geometry's box: low x, y, z, then high x, y, z. */
    void (*box218)(const GeomDescriptor* geometry, double box[6], int* error);
} Geometry3Routines;

typedef struct NumericsRoutines {
    /* Non-zero when point is in the kind 0 region. */
    int (*point99)(const double point[3], const void* region);
    /* Convert a region of kind 1, 2 or 3 into a record. */
    void (*region396)(const void* region, NumericsRecord* out);
    void (*region420)(const void* region, NumericsRecord* out);
    void (*region421)(const void* region, NumericsRecord* out);
    /* Non-zero when point is in a converted region. */
    int (*point204)(const double point[3], const NumericsRecord* region);
    /* A record of a box (as box218 gives it). */
    void (*box192)(const double box[6], NumericsRecord* out);
    /* The common part of two records. */
    void (*common202)(const NumericsRecord* a, const NumericsRecord* b, NumericsRecord* out);
    /* Non-zero when a record is empty. */
    int (*empty199)(const NumericsRecord* record);
    /* Non-zero when inner lies wholly within outer. */
    int (*inside205)(const NumericsRecord* inner, const NumericsRecord* outer);
} NumericsRoutines;

/* The process's tables, all slots unbound until someone binds them. */
SORRELIN_GEOMLIBS_API extern Geometry2Routines geometry2;
SORRELIN_GEOMLIBS_API extern Geometry3Routines geometry3;
SORRELIN_GEOMLIBS_API extern NumericsRoutines numerics;

#ifdef __cplusplus
}
#endif

#endif
