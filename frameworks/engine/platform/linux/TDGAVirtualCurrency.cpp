/*
 * Records charge requests, charge successes and rewards as text entries in TalkingDataGA's shared
 * record; the order id is the sole link between a request and its success, and nothing here checks
 * that they match.
 */
#include "platform/linux/TDGAVirtualCurrency.h"

#include "platform/linux/TalkingDataGA.h"

namespace tesmo::platform
{

void TDGAVirtualCurrency::onChargeRequst(const std::string& orderId, const std::string& iapId,
                                         double currencyAmount, const std::string& currencyType,
                                         double virtualCurrencyAmount, const std::string& paymentType)
{
    // The six values stand in the same order as the parts of the call name, with orderId first.
    TalkingDataGA::recorder().record(
        "TDGAVirtualCurrency",
        "onChargeRequst:iapId:currencyAmount:currencyType:virtualCurrencyAmount:paymentType:",
        {orderId, iapId, SdkCallRecorder::numberText(currencyAmount), currencyType,
         SdkCallRecorder::numberText(virtualCurrencyAmount), paymentType});
}

void TDGAVirtualCurrency::onChargeSuccess(const std::string& orderId)
{
    TalkingDataGA::recorder().record("TDGAVirtualCurrency", "onChargeSuccess:", {orderId});
}

void TDGAVirtualCurrency::onReward(double virtualCurrencyAmount, const std::string& reason)
{
    TalkingDataGA::recorder().record("TDGAVirtualCurrency", "onReward:reason:",
                                     {SdkCallRecorder::numberText(virtualCurrencyAmount), reason});
}

} // namespace tesmo::platform
