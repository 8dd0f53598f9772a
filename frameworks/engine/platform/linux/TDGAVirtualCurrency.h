#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the TalkingData SDK's payment reports (see TalkingDataGA). The SDK's own
// spelling "onChargeRequst" is kept.
class TDGAVirtualCurrency
{
public:
    static void onChargeRequst(const std::string& orderId, const std::string& iapId, double currencyAmount,
                               const std::string& currencyType, double virtualCurrencyAmount,
                               const std::string& paymentType);
    static void onChargeSuccess(const std::string& orderId);
    static void onReward(double virtualCurrencyAmount, const std::string& reason);
};

} // namespace tesmo::platform
