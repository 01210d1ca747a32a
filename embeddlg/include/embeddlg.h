/* libembeddlg: the insert-object dialog. The host calls InitCustomControls
 * of the control library before the first call; the dialog's template,
 * texts and view names come from EMBEDDLG.VLT beside the library (a
 * language folder of it first). */
#ifndef EMBEDDLG_H
#define EMBEDDLG_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define EMBEDDLG_API __attribute__((visibility("default")))
#else
#define EMBEDDLG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Option flags A (flagsA). */
#define EMBEDDLG_KIND_SECOND 0x04  /* the kind starts at its second button */
#define EMBEDDLG_KIND_FIRST 0x02   /* ... at its first (wins over 0x04) */
#define EMBEDDLG_KIND_OFF 0x08     /* the kind group is disabled */
#define EMBEDDLG_SCALE_TEXT 0x10   /* scale from the text (the default) */
#define EMBEDDLG_SCALE_FIELDS 0x20 /* scale from the two fields (wins over 0x10) */
#define EMBEDDLG_SCALE_OFF 0x40    /* the scale group is disabled and not filled */
/* Option flags B (flagsB). */
#define EMBEDDLG_VIEW_OFF 0x04        /* the view group is disabled */
#define EMBEDDLG_DEFINE_VIEW_OFF 0x02 /* the Define View button is disabled */

/* The caller's record. The dialog reads the flags and the scale texts and,
 * on OK only, writes kind, origin, scale and the two matrices; no other
 * byte is touched. Fields keep their order with native sizes (on 64-bit:
 * flags at 4 and 5, count 56, texts 64, kind 72, origin 80, scale 104,
 * matrix 112, second matrix 184, 256 bytes). */
typedef struct InsertObjectOptions {
    uint8_t reserved0[4];
    uint8_t flagsA;       /* in: EMBEDDLG_KIND_*, EMBEDDLG_SCALE_* */
    uint8_t flagsB;       /* in: EMBEDDLG_VIEW_OFF, EMBEDDLG_DEFINE_VIEW_OFF */
    uint8_t reserved1[50];
    uint32_t scaleCount;  /* in: number of proposed scale texts */
    char** scaleTexts;    /* in: the proposed scale texts ("1:50"); null entries are skipped */
    int32_t kind;         /* out: 1 (first kind button) or 2 */
    double origin[3];     /* out: always 0, 0, 0 */
    double scale;         /* out: the scale factor */
    double matrix[9];     /* out: the view orientation, by rows */
    double matrix2[9];    /* out: always the identity */
} InsertObjectOptions;

#ifdef __cplusplus
#define EMBEDDLG_STATIC_ASSERT static_assert
#else
#define EMBEDDLG_STATIC_ASSERT _Static_assert
#endif
#if UINTPTR_MAX > 0xFFFFFFFFu
EMBEDDLG_STATIC_ASSERT(offsetof(InsertObjectOptions, scaleTexts) == 64 && offsetof(InsertObjectOptions, kind) == 72 &&
                   offsetof(InsertObjectOptions, origin) == 80 && offsetof(InsertObjectOptions, scale) == 104 &&
                   offsetof(InsertObjectOptions, matrix) == 112 && offsetof(InsertObjectOptions, matrix2) == 184 &&
                   sizeof(InsertObjectOptions) == 256,
               "the options record keeps its layout");
#endif

/* Runs the modal insert-object dialog on options (in/out, by address).
 * Scale: in text mode two numbers "a:b" give a / b, otherwise 1.0; in field
 * mode the two fields' values a / b; a 0 counts as 1, and a non-finite
 * number or quotient gives 1.0. View: "TOP", "FRONT", "RIGHT", "BOTTOM",
 * "BACK", "LEFT", "ISO" (exactly, case-sensitive) give their matrices, any
 * other text the identity. Result: 1 when the user confirmed with OK, 0 for
 * Cancel, a null record, a missing resource library or template, or a
 * dialog that could not be made (for instance without InitCustomControls
 * or out of memory); the record is then left as it was. */
EMBEDDLG_API int EmbeddlgInsertObject(InsertObjectOptions* options);

#ifdef __cplusplus
}
#endif

#endif
