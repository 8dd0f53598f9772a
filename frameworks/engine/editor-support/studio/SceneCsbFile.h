#pragma once

#include "editor-support/studio/CsbLoader.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace studio
{

// A ".csb" file of a scene, read whole and opened: the bytes live as long as the loader that
// reads them in place.
class SceneCsbFile
{
public:
    // False when the file cannot be read, is empty, starts with a zero byte (no exporter's version
    // text) or fails the document checks.
    bool open(const std::string& fullPath);

    CsbLoader* loader() { return &_loader; }
    // The root record of the opened document, or null.
    const stExpCsbNode* root() const { return _loader.GetRootNode(); }

private:
    struct FreeBytes
    {
        void operator()(unsigned char* bytes) const { std::free(bytes); }
    };

    std::unique_ptr<unsigned char, FreeBytes> _bytes;
    CsbLoader _loader;
};

} // namespace studio
