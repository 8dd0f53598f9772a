#pragma once

// Shared by the hot-update tests: zip packages written with minizip, a loopback server that serves
// version files and packages, a recording delegate, a frame pump and folder snapshots.

#include "core/Director.h"
#include "core/Scheduler.h"
#include "extensions/AssetsManager.h"
#include "extensions/AssetsManagerDelegateProtocol.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "support/FramePump.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tesmo::test::hotupdate
{

struct PackageEntry
{
    std::string name;
    std::string content;
    bool wrongCrc = false;
};

// Writes a zip archive of the entries (stored raw with a wrong CRC where asked) and returns its bytes.
inline std::string makePackage(const std::vector<PackageEntry>& entries)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tesmo-test-package.zip").string();
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(archive, nullptr);
    for (const PackageEntry& entry : entries)
    {
        zip_fileinfo info{};
        const auto size = static_cast<uInt>(entry.content.size());
        if (entry.wrongCrc)
        {
            zipOpenNewFileInZip2_64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0);
            zipWriteInFileInZip(archive, entry.content.data(), size);
            const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.content.data()), size);
            zipCloseFileInZipRaw64(archive, entry.content.size(), crc ^ 1u);
        }
        else
        {
            zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0);
            zipWriteInFileInZip(archive, entry.content.data(), size);
            zipCloseFileInZip(archive);
        }
    }
    zipClose(archive, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

// Every regular file below the folder with its content, and every folder (content "<dir>").
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        if (it->is_symlink())
            files[relative] = "<link>";
        else if (it->is_directory())
            files[relative] = "<dir>";
        else
        {
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            files[relative] = content.str();
        }
    }
    return files;
}

inline std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class RecordingUpdateDelegate : public extension::AssetsManagerDelegateProtocol
{
public:
    void onError(extension::AssetsManager::ErrorCode code) override { errors.push_back(static_cast<int>(code)); }
    void onProgress(int percent) override { progress.push_back(percent); }
    void onSuccess() override
    {
        ++successes;
        if (insideSuccess)
            insideSuccess();
    }
    bool finished() const { return successes > 0 || !errors.empty(); }

    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
    // What a game does in its success handler, where it starts its next scene.
    std::function<void()> insideSuccess;
};

// A server with "/version" and "/package.zip", http allowed by the deployment setting, and a
// storage folder of the test's own inside the writable folder; on any fixture base.
template<class Base>
class HotUpdateOn : public Base
{
protected:
    HotUpdateOn()
    {
        _settings.set(extension::AssetsManager::kAllowHttpSetting, "1");
        const std::string writable = FileUtils::getInstance()->getWritablePath();
        std::filesystem::create_directories(writable);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        _storage = writable + "updates-" + test->name() + "/";
        std::filesystem::remove_all(_storage);
    }

    ~HotUpdateOn() override { endUpdates(); }

    // Lets the updates under way end and removes the folders; a base whose TearDown ends the
    // Director calls it before that.
    void endUpdates()
    {
        if (_ended)
            return;
        _ended = true;
        for (auto* manager : _managers)
            manager->setDelegate(nullptr);
        runFramesUntil(
            [&]
            {
                for (auto* manager : _managers)
                    if (manager->isUpdating())
                        return false;
                return true;
            });
        runFrames(2);
        for (const char* suffix : {"", ".work", ".staging"})
        {
            std::error_code ignored;
            std::filesystem::remove_all(folderWithSuffix(suffix), ignored);
        }
    }

    std::string folderWithSuffix(const char* suffix) const
    {
        return _storage.substr(0, _storage.size() - 1) + suffix;
    }

    void serve(const std::string& version, const std::string& package)
    {
        _server.setReply("/version", {200, {}, version});
        _server.setReply("/package.zip", {200, {}, package});
    }

    // A manager of this test's URLs and folder with the recording delegate; owned by the test.
    extension::AssetsManager* makeManager()
    {
        auto* manager = new extension::AssetsManager(_server.url("/package.zip").c_str(),
                                                     _server.url("/version").c_str(), _storage.c_str());
        manager->setDelegate(&_delegate);
        _managers.push_back(manager);
        return manager;
    }

    // Runs one update to its end and returns what the delegate heard.
    void runUpdate(extension::AssetsManager* manager)
    {
        // What was heard goes; what the game does in its handler stays.
        std::function<void()> insideSuccess = std::move(_delegate.insideSuccess);
        _delegate = RecordingUpdateDelegate();
        _delegate.insideSuccess = std::move(insideSuccess);
        manager->update();
        ASSERT_TRUE(runFramesUntil([&] { return _delegate.finished() && !manager->isUpdating(); }));
        runFrames(3);
    }

    size_t packageRequests() const
    {
        size_t count = 0;
        for (const auto& request : _server.getRequests())
            count += request.path == "/package.zip" ? 1 : 0;
        return count;
    }

    bool _ended = false;
    ScopedEnvironment _settings;
    LoopbackHttpServer _server;
    std::string _storage;
    RecordingUpdateDelegate _delegate;
    struct ReleaseAll
    {
        std::vector<extension::AssetsManager*>& managers;
        ~ReleaseAll()
        {
            for (auto* manager : managers)
                manager->release();
        }
    };
    std::vector<extension::AssetsManager*> _managers;
    ReleaseAll _releaseAll{_managers};
};

using HotUpdateFixture = HotUpdateOn<::testing::Test>;

} // namespace tesmo::test::hotupdate
