// Feeds arbitrary scene files to the scene reader: the first byte chooses JSON or ".csb", the
// rest is the file. Components and native triggers are read as a scene brings them (no script
// engine); a binary trigger section also becomes the JSON text scripts would get, which must
// parse. Files that the scene names resolve only inside the fuzz folder; a scene naming itself as
// an armature export has it read by the armature readers too.
#include "FuzzRequire.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/SceneReader.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/TriggerMng.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "platform/FileUtils.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::string& folder()
{
    static std::string path;
    return path;
}

void writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream(folder() + "/" + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The trigger section as scripts would get it parses back.
void checkTriggerText(const uint8_t* data, size_t size)
{
    studio::CsbLoader loader;
    if (!loader.ReadCsbBuff(data, size))
        return;
    const studio::stExpCsbNode* root = loader.GetRootNode();
    if (root->GetChildNum() <= 13)
        return;
    rapidjson::Document document;
    studio::TriggerMng::buildJson(document, &loader, &root->GetChildArray(&loader)[13]);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    tesmo::fuzz::require(document.Accept(writer));
    rapidjson::Document parsed;
    tesmo::fuzz::require(studio::parseStudioJson(parsed, buffer.GetString(), buffer.GetSize()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tesmo-scene-fuzz-XXXXXX").string();
    tesmo::fuzz::require(::mkdtemp(pattern.data()) != nullptr);
    folder() = pattern;
    ::setenv("TESMO_RESOURCE_ROOT", pattern.c_str(), 1);
    tesmo::FileUtils::getInstance()->addSearchPath(pattern + "/");
    tesmo::Director::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    const std::string name = binary ? "scene.csb" : "scene.json";
    writeFile(name, data + 1, size - 1);
    tesmo::FileUtils::getInstance()->purgeCachedEntries();
    if (binary)
    {
        // An exact copy, so that a read past the end is caught.
        std::string copy(reinterpret_cast<const char*>(data + 1), size - 1);
        checkTriggerText(reinterpret_cast<const uint8_t*>(copy.data()), copy.size());
    }
    for (const auto attach : {studio::SceneReader::AttachComponentType::EMPTY_NODE,
                              studio::SceneReader::AttachComponentType::RENDER_NODE})
    {
        if (tesmo::Node* node = studio::SceneReader::getInstance()->createNodeWithSceneFile(name, attach))
            static_cast<void>(studio::SceneReader::getInstance()->getNodeByTag(1));
        tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    studio::TriggerMng::getInstance()->removeAll();
    // An armature a scene names loads afresh with the next input.
    studio::ArmatureDataManager::destroyInstance();
    return 0;
}
