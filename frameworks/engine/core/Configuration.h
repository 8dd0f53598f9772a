#pragma once

#include "core/Ref.h"
#include "core/Value.h"

#include <string>

namespace tesmo
{

// The engine's table of facts: build facts from the start and, once the GL view is
// attached, what the GL driver can do. There is no configuration file and no
// setter: callers read keys with their own defaults. Main thread only.
class Configuration : public Ref
{
public:
    // What gatherGPUInfo learns from the driver.
    struct Capabilities
    {
        int maxTextureSize = 0;
        int maxTextureUnits = 0;
        int maxSamplesAllowed = 0;
        bool supportsPVRTC = false;
        bool supportsETC1 = false;
        bool supportsS3TC = false;
        bool supportsATITC = false;
        bool supportsNPOT = false;
        bool supportsBGRA8888 = false;
        bool supportsDiscardFramebuffer = false;
        bool supportsShareableVAO = false;
    };

    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    // Probes the current GL context and records its facts under the "gl." keys.
    void gatherGPUInfo();

    // True when the driver's extension string contains the name.
    bool checkForGLExtension(const std::string& searchName) const;

    // The stored value, or defaultValue itself when the key is absent.
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // The whole table as one readable text.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _capabilities.maxTextureSize; }
    int getMaxTextureUnits() const { return _capabilities.maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _capabilities.maxSamplesAllowed; }
    // Never probed; kept for callers that ask.
    int getMaxModelviewStackDepth() const { return _maxModelviewStackDepth; }
    bool supportsNPOT() const { return _capabilities.supportsNPOT; }
    bool supportsPVRTC() const { return _capabilities.supportsPVRTC; }
    // ETC1 data is always decoded on the CPU, whatever the driver offers.
    bool supportsETC() const { return false; }
    // No pixel format of this build uploads S3TC data, so it is always decoded on the CPU.
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _capabilities.supportsATITC; }
    bool supportsBGRA8888() const { return _capabilities.supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _capabilities.supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _capabilities.supportsShareableVAO; }

    const Capabilities& getCapabilities() const { return _capabilities; }
    // For tests only: replaces the probed facts (and their "gl." keys) so that every
    // path that depends on them can be driven on any driver.
    void setCapabilitiesForTesting(const Capabilities& capabilities);

private:
    Configuration();

    void recordCapabilities(const Capabilities& capabilities);

    Capabilities _capabilities;
    int _maxModelviewStackDepth = 0;
    std::string _glExtensions;
    bool _glExtensionsProbed = false;
    ValueMap _valueDict;

    static Configuration* s_sharedConfiguration;
};

} // namespace tesmo
