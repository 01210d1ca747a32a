/* Image lists: a row of images of one size, each with an optional mask,
 * kept in two bitmaps (the images side by side, and their masks). Colours
 * are kept exactly whatever depth is asked for (the screen has 32 bits). */
#ifndef SORRELIN_COMCTL_IMAGELIST_H
#define SORRELIN_COMCTL_IMAGELIST_H

#include "sorrelin/gdi.h"

#ifndef SORRELIN_COMCTL_API
#define SORRELIN_COMCTL_API __attribute__((visibility("default")))
#endif

typedef struct SorrelinImageList* HIMAGELIST;

#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010

#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

typedef struct _IMAGEINFO {
    HBITMAP hbmImage; /* the list's image bitmap: do not delete */
    HBITMAP hbmMask;  /* its mask bitmap, null without ILC_MASK */
    int Unused1;
    int Unused2;
    RECT rcImage; /* the image's place in both bitmaps */
} IMAGEINFO;

#ifdef __cplusplus
extern "C" {
#endif

/* A list of images cx by cy (in, 1 to 32767), flags (in: ILC_ depth,
 * ILC_MASK for masks), room for initial (in) images, growing by grow (in;
 * at least 1) images when full. Null when a size is out of range or memory
 * runs out. */
SORRELIN_COMCTL_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
/* Frees list (in) and its bitmaps. FALSE for null or a list already
 * destroyed. */
SORRELIN_COMCTL_API BOOL ImageList_Destroy(HIMAGELIST list);
/* Appends the images of strip (in: a bitmap of k images side by side, its
 * width k times the list's, k = width / cx) with mask (in: a monochrome
 * bitmap of the same size, 1 transparent; null: opaque). Result: the index
 * of the first image added, or -1 (bad list or bitmap, a strip narrower
 * than one image, memory); on -1 the list is as it was. */
SORRELIN_COMCTL_API int ImageList_Add(HIMAGELIST list, HBITMAP strip, HBITMAP mask);
/* As ImageList_Add, the mask made from strip: pixels of colour key (in)
 * become transparent (and black in the image). Without ILC_MASK the images
 * are added opaque. */
SORRELIN_COMCTL_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP strip, COLORREF key);
/* Draws image index (in) of list (in) on dc (in) at x, y (in) as style
 * (in): ILD_NORMAL and ILD_TRANSPARENT through the mask (a list has no
 * background colour of its own), ILD_MASK the mask
 * alone (black image, white transparent). FALSE for a bad list, index or
 * DC. */
SORRELIN_COMCTL_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
/* As ImageList_Draw within width, height (in; 0: the image's), with
 * background (in: a colour for the mask's part, or CLR_NONE and CLR_DEFAULT:
 * transparent)
 * for ILD_NORMAL; foreground (in) is ignored (no blending). */
SORRELIN_COMCTL_API BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width,
                                          int height, COLORREF background, COLORREF foreground, UINT style);
/* The number of images of list (in); 0 for a bad list. */
SORRELIN_COMCTL_API int ImageList_GetImageCount(HIMAGELIST list);
/* The image size of list (in) into cx, cy (out). FALSE for a bad list. */
SORRELIN_COMCTL_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
/* Where image index (in) of list (in) lies, into info (out). FALSE for a
 * bad list or index. */
SORRELIN_COMCTL_API BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
/* Removes image index (in; -1: all) of list (in), the later ones moving
 * down. FALSE for a bad list or index. */
SORRELIN_COMCTL_API BOOL ImageList_Remove(HIMAGELIST list, int index);

/* Drag images: one at a time, drawn straight on the screen over every
 * window (through the image's mask), the pixels under it kept and put back
 * when it moves or is hidden. Windows go on painting meanwhile: a caller
 * that repaints under a shown image hides it around the painting
 * (ImageList_DragShowNolock), or the pixels put back are stale. */

/* Starts dragging a copy of image index (in) of list (in; the list may be
 * destroyed afterwards), its hot spot dx, dy (in) pixels into the image. A
 * drag already begun ends first. FALSE for a bad list or index, or memory;
 * no drag then. */
SORRELIN_COMCTL_API BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dx, int dy);
/* Shows the drag image with its hot spot at x, y (in), relative to the
 * window rectangle's top left of window (in; null: the screen's). FALSE
 * without a drag or for a window that does not exist. */
SORRELIN_COMCTL_API BOOL ImageList_DragEnter(HWND window, int x, int y);
/* Moves the hot spot to x, y (in; relative as for ImageList_DragEnter),
 * redrawing the image there when it is shown. FALSE without a drag. */
SORRELIN_COMCTL_API BOOL ImageList_DragMove(int x, int y);
/* Hides the drag image (the screen under it restored); window (in) is the
 * one given to ImageList_DragEnter. FALSE without a drag. */
SORRELIN_COMCTL_API BOOL ImageList_DragLeave(HWND window);
/* Shows (show (in) TRUE) or hides the drag image where it is. FALSE
 * without a drag. */
SORRELIN_COMCTL_API BOOL ImageList_DragShowNolock(BOOL show);
/* Ends the drag: the image hidden and its copy freed. Nothing without a
 * drag. */
SORRELIN_COMCTL_API void ImageList_EndDrag(void);
#ifdef __cplusplus
}
#endif

#endif
