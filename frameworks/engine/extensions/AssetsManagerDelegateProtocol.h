#pragma once

#include "extensions/AssetsManager.h"

namespace tesmo::extension
{

// What an AssetsManager reports, always on the main thread.
class AssetsManagerDelegateProtocol
{
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(AssetsManager::ErrorCode errorCode) { (void)errorCode; }
    // The whole percentage of the package received so far.
    virtual void onProgress(int percent) { (void)percent; }
    virtual void onSuccess() {}
};

} // namespace tesmo::extension
