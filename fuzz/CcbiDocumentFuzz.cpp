// Feeds arbitrary bytes to the Builder document reader with the default loaders, on an offscreen
// GL context and an empty resource folder of its own. Reading must stay inside the bytes
// (AddressSanitizer) and end; a document that loads has its manager as the root's user object,
// and every sequence it names can run for a few frames.
#include "FuzzRequire.h"
#include "actions/ActionManager.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/math/Rect.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBReader.h"
#include "editor-support/builder/NodeLoaderLibrary.h"
#include "platform/ios/GLView.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    std::string root = (std::filesystem::temp_directory_path() / "ccbi-fuzz-XXXXXX").string();
    require(::mkdtemp(root.data()) != nullptr);
    ::setenv("TESMO_RESOURCE_ROOT", root.c_str(), 1);
    tesmo::GLView* view = tesmo::GLView::createWithRect("CcbiDocumentFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<tesmo::Data>();
    bytes->copy(data, static_cast<int32_t>(size));
    auto* reader = new builder::CCBReader(builder::NodeLoaderLibrary::getInstance());
    tesmo::Node* root = reader->readNodeGraphFromData(bytes, nullptr, tesmo::Size(64, 64));
    if (root != nullptr)
    {
        root->retain();
        auto* manager = dynamic_cast<builder::CCBAnimationManager*>(root->getUserObject());
        require(manager == reader->getAnimationManager());
        root->onEnter();
        tesmo::ActionManager* actions = tesmo::Director::getInstance()->getActionManager();
        for (builder::CCBSequence* sequence : tesmo::Vector<builder::CCBSequence*>(manager->getSequences()))
        {
            manager->runAnimationsForSequenceIdTweenDuration(sequence->getSequenceId(), 0.1f);
            for (int frame = 0; frame < 3; ++frame)
                actions->update(0.25f);
        }
        root->onExit();
        root->cleanup();
        root->release();
    }
    reader->release();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
