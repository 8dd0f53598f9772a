// Feeds arbitrary bytes to the UI layout reader as JSON text, old format or current; see GuiLayoutFuzzSupport.h.
#include "GuiLayoutFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    tesmo::fuzz::LayoutStage::open("GuiLayoutJsonFuzz", "l.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tesmo::fuzz::LayoutStage::show(data, size, [](const char* file)
                                   { return studio::GUIReader::getInstance()->widgetFromJsonFile(file); });
    return 0;
}
