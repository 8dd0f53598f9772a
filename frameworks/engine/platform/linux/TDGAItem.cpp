/*
 * Turns each item report into one entry of the record shared through TalkingDataGA::recorder(),
 * made of the class name, a call name listing the parameters, and the arguments as text.
 */
#include "platform/linux/TDGAItem.h"

#include "platform/linux/TalkingDataGA.h"

namespace tesmo::platform
{

void TDGAItem::onPurchase(const std::string& item, int itemNumber, double priceInVirtualCurrency)
{
    TalkingDataGA::recorder().record(
        "TDGAItem", "onPurchase:itemNumber:priceInVirtualCurrency:",
        {item, std::to_string(itemNumber), SdkCallRecorder::numberText(priceInVirtualCurrency)});
}

void TDGAItem::onUse(const std::string& item, int itemNumber)
{
    TalkingDataGA::recorder().record("TDGAItem", "onUse:itemNumber:", {item, std::to_string(itemNumber)});
}

} // namespace tesmo::platform
