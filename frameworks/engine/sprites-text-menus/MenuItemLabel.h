#pragma once

#include "core/Colors.h"
#include "core/ForgetsLeavingChildren.h"
#include "sprites-text-menus/MenuItem.h"

#include <string>

namespace tesmo
{

// An item showing any node as its label: it zooms while selected and turns grey while
// disabled. The label is a child of the item; a label that leaves the item empties its slot.
class MenuItemLabel : public ForgetsLeavingChildren<MenuItem>
{
public:
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);

    // A label that is already some node's child is refused with a log line.
    void setLabel(Node* label);
    Node* getLabel() const { return _label; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    const Color3B& getDisabledColor() const { return _disabledColor; }
    // Only for labels that show text; the item takes the label's new size.
    void setString(const std::string& text);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    bool initWithLabel(Node* label, const ccMenuCallback& callback);

protected:
    MenuItemLabel() = default;

    void forgetChild(Node* child) override;

    Color3B _colorBackup = Color3B::WHITE;
    float _originalScale = 1.0f;
    Color3B _disabledColor = Color3B(126, 126, 126);
    Node* _label = nullptr;
};

} // namespace tesmo
