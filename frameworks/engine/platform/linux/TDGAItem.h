#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the TalkingData SDK's item reports (see TalkingDataGA).
class TDGAItem
{
public:
    static void onPurchase(const std::string& item, int itemNumber, double priceInVirtualCurrency);
    static void onUse(const std::string& item, int itemNumber);
};

} // namespace tesmo::platform
