// Feeds arbitrary bytes to the studio binary document loader. A document it opens is walked the
// way a reader walks one, every accessor on every reachable node, which must stay inside the
// buffers (AddressSanitizer) and end, since no record is reachable twice.
#include "FuzzRequire.h"
#include "editor-support/studio/CsbLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read one byte past the file is caught.
    std::unique_ptr<unsigned char[]> file(new unsigned char[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(file.get(), data, size);
    studio::CsbLoader loader;
    if (!loader.ReadCsbBuff(file.get(), size))
    {
        tesmo::fuzz::require(loader.GetRootNode() == nullptr);
        return 0;
    }
    // Each record is reached once, and records fill at most the data block, which is the file or
    // what its stream inflates to.
    const size_t largestBlock = std::max<size_t>(size, std::min<size_t>(size * 1032, studio::kCsbMaxDataSize));
    std::vector<const studio::stExpCsbNode*> pending{loader.GetRootNode()};
    size_t visited = 0;
    while (!pending.empty())
    {
        const studio::stExpCsbNode* node = pending.back();
        pending.pop_back();
        tesmo::fuzz::require(++visited <= largestBlock / 16);
        static_cast<void>(node->GetType(&loader));
        static_cast<void>(std::strlen(node->GetName(&loader)));
        static_cast<void>(std::strlen(node->GetValue(&loader)));
        const int count = node->GetChildNum();
        tesmo::fuzz::require(count >= 0 && count <= 255);
        const studio::stExpCsbNode* children = node->GetChildArray(&loader);
        for (int i = 0; i < count; ++i)
            pending.push_back(&children[i]);
    }
    return 0;
}
