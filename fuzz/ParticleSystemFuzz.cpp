// Feeds arbitrary bytes, read as a property list, to the particle reader inside a resource root of
// its own (empty, so only embedded images load), then steps the system that comes out. Whatever
// the list holds, nothing may crash, the system stays within its capacity, and nothing grows
// from one input to the next.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/math/Rect.h"
#include "effects/ParticleSystemQuad.h"
#include "platform/FileUtils.h"
#include "platform/ios/GLView.h"
#include "platform/linux/PropertyList.h"
#include "renderer/TextureCache.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    char root[] = "/tmp/particle-fuzz-XXXXXX";
    require(mkdtemp(root) != nullptr);
    setenv("TESMO_RESOURCE_ROOT", root, 1);
    tesmo::GLView* view = tesmo::GLView::createWithRect("ParticleSystemFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    tesmo::FileUtils::getInstance()->setSearchPaths({root});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::Value read = tesmo::PropertyList::parse(reinterpret_cast<const char*>(data), size);
    if (read.getType() != tesmo::Value::Type::MAP)
        return 0;
    tesmo::ParticleSystemQuad* system = tesmo::ParticleSystemQuad::create(read.asValueMap());
    if (system != nullptr)
    {
        require(system->getTotalParticles() >= 0 && system->getTotalParticles() <= 16384);
        for (int step = 0; step < 4; ++step)
        {
            system->update(1.0f / 30.0f);
            require(static_cast<int>(system->getParticleCount()) <= system->getTotalParticles());
        }
        system->resetSystem();
        system->updateWithNoTime();
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    tesmo::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
