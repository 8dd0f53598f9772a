#pragma once

#include "core/Ref.h"
#include "extensions/AssetsManagerDelegateProtocol.h"

namespace tesmo::bindings
{

// Forwards an updater's reports to the script handlers registered on this object: progress 31
// (the percentage), success 32, error 33 (the code). Without a handler nothing is sent.
class LuaAssetsManagerDelegateProtocol : public Ref, public extension::AssetsManagerDelegateProtocol
{
public:
    ~LuaAssetsManagerDelegateProtocol() override = default;
    void onProgress(int percent) override;
    void onSuccess() override;
    void onError(extension::AssetsManager::ErrorCode errorCode) override;
};

} // namespace tesmo::bindings
