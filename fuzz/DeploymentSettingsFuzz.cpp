// Feeds arbitrary bytes as a deployment settings file: every lookup must give nothing or a
// non-empty value without line ends or surrounding blanks, found in the text.
#include "FuzzRequire.h"
#include "platform/linux/DeploymentSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"TESMO_STORE_PAY_SIGN_KEY", "TESMO_PUSH_SERVER_URL", "A", ""})
    {
        const std::optional<std::string> value = tesmo::platform::findDeploymentSetting(text, name);
        if (!value)
            continue;
        require(!value->empty());
        require(value->find('\n') == std::string::npos);
        require(value->front() != ' ' && value->back() != ' ' && value->back() != '\r');
        require(text.find(*value) != std::string::npos);
    }
    return 0;
}
