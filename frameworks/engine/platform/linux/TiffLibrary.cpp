/*
 * Defines libtiff functions itself and passes each call on to the real one, found through a
 * LazyLibrary; all but TIFFGetField look up their own name. TESMO_TIFF_TARGET provides target in
 * each function from a name and a type, and a null target leads to a null, zero or no-op result. A
 * caller allocates options, sets them, opens with TIFFClientOpenExt, reads, and closes; the
 * options may be freed once the open call has returned.
 */
#include "platform/linux/TiffLibrary.h"

#include <tiffio.h>

#include <cstdarg>

namespace tesmo::platform
{

// One instance serves all the functions below, built on the first call, which C++ guarantees
// happens once even with several threads.
LazyLibrary& TiffLibrary::library()
{
    static LazyLibrary tiff(kFileName);
    return tiff;
}

} // namespace tesmo::platform

// The libtiff functions the engine calls. Each looks its target up on its first call; without the
// library no options and no TIFF are made, and what takes one does nothing.
#define TESMO_TIFF_TARGET(name, type) TESMO_LAZY_TARGET(tesmo::platform::TiffLibrary::library(), name, type)

extern "C" TIFFOpenOptions* TIFFOpenOptionsAlloc(void)
{
    TESMO_TIFF_TARGET(TIFFOpenOptionsAlloc, TIFFOpenOptions * (*)());
    return target != nullptr ? target() : nullptr;
}

// Without the library TIFFOpenOptionsAlloc returned null, so doing nothing here leaks nothing.
extern "C" void TIFFOpenOptionsFree(TIFFOpenOptions* options)
{
    TESMO_TIFF_TARGET(TIFFOpenOptionsFree, void (*)(TIFFOpenOptions*));
    if (target != nullptr)
        target(options);
}

// The settings live in options, so they must be made before TIFFClientOpenExt receives them.
extern "C" void TIFFOpenOptionsSetMaxSingleMemAlloc(TIFFOpenOptions* options, tmsize_t largest)
{
    TESMO_TIFF_TARGET(TIFFOpenOptionsSetMaxSingleMemAlloc, void (*)(TIFFOpenOptions*, tmsize_t));
    if (target != nullptr)
        target(options, largest);
}

extern "C" void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler,
                                                   void* data)
{
    TESMO_TIFF_TARGET(TIFFOpenOptionsSetErrorHandlerExtR,
                      void (*)(TIFFOpenOptions*, TIFFErrorHandlerExtR, void*));
    if (target != nullptr)
        target(options, handler, data);
}

extern "C" void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler,
                                                     void* data)
{
    TESMO_TIFF_TARGET(TIFFOpenOptionsSetWarningHandlerExtR,
                      void (*)(TIFFOpenOptions*, TIFFErrorHandlerExtR, void*));
    if (target != nullptr)
        target(options, handler, data);
}

// Null looks to the caller like a file libtiff could not open, so one check covers both cases.
extern "C" TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t handle,
                                   TIFFReadWriteProc read, TIFFReadWriteProc write, TIFFSeekProc seek,
                                   TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                                   TIFFUnmapFileProc unmap, TIFFOpenOptions* options)
{
    TESMO_TIFF_TARGET(TIFFClientOpenExt,
                      TIFF * (*)(const char*, const char*, thandle_t, TIFFReadWriteProc, TIFFReadWriteProc,
                                 TIFFSeekProc, TIFFCloseProc, TIFFSizeProc, TIFFMapFileProc,
                                 TIFFUnmapFileProc, TIFFOpenOptions*));
    return target != nullptr ? target(name, mode, handle, read, write, seek, close, size, map, unmap, options)
                             : nullptr;
}

extern "C" void TIFFClose(TIFF* tiff)
{
    TESMO_TIFF_TARGET(TIFFClose, void (*)(TIFF*));
    if (target != nullptr)
        target(tiff);
}

// The values after the tag go on as a va_list to libtiff's own form of the call that takes one.
extern "C" int TIFFGetField(TIFF* tiff, uint32_t tag, ...)
{
    // TIFFVGetField is looked up because C has no way to hand on a "..." list as such. The type
    // given here must match its real signature, as a lookup by name cannot check it.
    TESMO_TIFF_TARGET(TIFFVGetField, int (*)(TIFF*, uint32_t, va_list));
    // Returning here leaves the caller's output variables unwritten, so they hold a value only
    // after a nonzero result.
    if (target == nullptr)
        return 0;
    va_list values;
    va_start(values, tag);
    const int found = target(tiff, tag, values);
    va_end(values);
    return found;
}

extern "C" int TIFFReadRGBAImageOriented(TIFF* tiff, uint32_t width, uint32_t height, uint32_t* raster,
                                         int orientation, int stopOnError)
{
    TESMO_TIFF_TARGET(TIFFReadRGBAImageOriented, int (*)(TIFF*, uint32_t, uint32_t, uint32_t*, int, int));
    // Zero is libtiff's failure result, so raster must not be taken as filled.
    return target != nullptr ? target(tiff, width, height, raster, orientation, stopOnError) : 0;
}

extern "C" int TIFFIsTiled(TIFF* tiff)
{
    TESMO_TIFF_TARGET(TIFFIsTiled, int (*)(TIFF*));
    // Zero also stands for an image in strips, so the answer alone does not show whether the
    // library was there.
    return target != nullptr ? target(tiff) : 0;
}

extern "C" uint32_t TIFFNumberOfStrips(TIFF* tiff)
{
    TESMO_TIFF_TARGET(TIFFNumberOfStrips, uint32_t (*)(TIFF*));
    return target != nullptr ? target(tiff) : 0;
}

extern "C" uint32_t TIFFNumberOfTiles(TIFF* tiff)
{
    TESMO_TIFF_TARGET(TIFFNumberOfTiles, uint32_t (*)(TIFF*));
    return target != nullptr ? target(tiff) : 0;
}

// strile counts strips or, in a tiled image, tiles, so its bound is TIFFNumberOfStrips or
// TIFFNumberOfTiles to match.
extern "C" uint64_t TIFFGetStrileOffset(TIFF* tiff, uint32_t strile)
{
    TESMO_TIFF_TARGET(TIFFGetStrileOffset, uint64_t (*)(TIFF*, uint32_t));
    return target != nullptr ? target(tiff, strile) : 0;
}

extern "C" uint64_t TIFFGetStrileByteCount(TIFF* tiff, uint32_t strile)
{
    TESMO_TIFF_TARGET(TIFFGetStrileByteCount, uint64_t (*)(TIFF*, uint32_t));
    return target != nullptr ? target(tiff, strile) : 0;
}
