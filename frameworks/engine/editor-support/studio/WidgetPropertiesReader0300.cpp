/*
 * Builds widget trees from JSON layouts and from binary ones, with one shared core. createAndApply
 * makes a widget, finds the reader for its class and calls back into the JSON or binary caller to
 * apply the options. The callers then recurse into the children and hand each to attachChild,
 * which treats it according to the parent's type. The binary entry point also loads sprite sheets,
 * stores the design size and sets up animations, and it depends on the order of the root's
 * children.
 */
#include "editor-support/studio/WidgetPropertiesReader0300.h"

#include "core/Director.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutResourceNames.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/WidgetReaderProtocol.h"
#include "platform/FileUtils.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

namespace studio
{

using namespace tesmo;
using namespace layoutjson;

namespace
{

// Turns infinity and NaN into 0. An infinite width would otherwise pass the "greater than zero"
// test and be stored as a design size.
float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

ui::Widget* WidgetPropertiesReader0300::createWidget(const rapidjson::Value& document, const char* fullPath,
                                                     const char* fileName)
{
    return readJsonDocument(document, fullPath, fileName);
}

// Creates the widget and applies its options, leaving the format to two callables: applyOptions
// reads the options with a given reader, and customProperty fetches the custom JSON text and is
// called only for custom classes. Null means the widget was not admitted or could not be created.
// If no reader is found, the widget is returned without its options.
template <typename ApplyOptions, typename CustomProperty>
ui::Widget* WidgetPropertiesReader0300::createAndApply(const std::string& className, ApplyOptions&& applyOptions,
                                                       CustomProperty&& customProperty)
{
    // Counted before it is made: a layout may be one of many a scene shows.
    if (!DocumentReadCount::admit(1))
        return nullptr;
    ui::Widget* widget = createGUI(className);
    if (widget == nullptr)
        return nullptr;
    // Asked by class name first. A hit means a built-in class, whose reader handles all its
    // options.
    if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(className)))
    {
        applyOptions(reader, widget);
        return widget;
    }
    // A custom class: the reader of its nearest known base, then its own properties.
    if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(widget)))
    {
        // Base options go first, so the custom callback works on a configured widget and can
        // override what the base reader set.
        applyOptions(reader, widget);
        const std::string text = customProperty();
        rapidjson::Document customOptions;
        parseStudioJson(customOptions, text.data(), text.size());
        setPropsForAllCustomWidgetFromJsonDictionary(className, widget, customOptions);
    }
    return widget;
}

// Null for a node also leaves out its children. The lambdas capture local variables by reference,
// which is fine because createAndApply calls them before it returns and does not keep them.
ui::Widget* WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value& node)
{
    const std::string className = stringOf(node, "classname");
    const rapidjson::Value& options = member(node, "options");
    ui::Widget* widget = createAndApply(
        className,
        [&](WidgetReaderProtocol* reader, ui::Widget* made)
        { setPropsForAllWidgetFromJsonDictionary(reader, made, options); },
        [&] { return stringOf(options, "customProperty"); });
    if (widget == nullptr)
        return nullptr;
    const rapidjson::Value& children = member(node, "children");
    if (children.IsArray())
    {
        for (const rapidjson::Value& childNode : children.GetArray())
        {
            if (ui::Widget* child = widgetFromJsonDictionary(childNode))
                attachChild(widget, child);
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader,
                                                                        ui::Widget* widget,
                                                                        const rapidjson::Value& options)
{
    reader->setPropsFromJsonDictionary(widget, options);
}

// Passes custom properties to the handler registered with GUIReader for this class. Object and
// method sit in two maps under the same key, and both must be present and not null. Otherwise
// nothing happens and the widget keeps what its base reader set.
void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                                              ui::Widget* widget,
                                                                              const rapidjson::Value& customOptions)
{
    GUIReader* guiReader = GUIReader::getInstance();
    const GUIReader::ParseObjectMap objects = guiReader->getParseObjectMap();
    const GUIReader::ParseCallBackMap callbacks = guiReader->getParseCallBackMap();
    const auto object = objects.find(classType);
    const auto callback = callbacks.find(classType);
    if (object == objects.end() || object->second == nullptr || callback == callbacks.end() ||
        callback->second == nullptr)
        return;
    (object->second->*(callback->second))(classType, widget, customOptions);
}

// Handles the root's children in file order, so "textures", "designWidth" and "designHeight" must
// come before "widgetTree" to have an effect on it. Returns null if there is no usable tree.
ui::Widget* WidgetPropertiesReader0300::createWidgetFromBinary(CsbLoader* loader, const stExpCsbNode* root,
                                                               const char* fileName)
{
    float width = 0.0f;
    float height = 0.0f;
    ui::Widget* widget = nullptr;
    GUIReader* guiReader = GUIReader::getInstance();
    // Each sheet once, read or failed, however often and however spelled the list names it.
    std::unordered_set<std::string> triedSheets;
    forEachCsbChild(loader, root,
                    [&](const stExpCsbNode& child)
                    {
                        const char* name = child.GetName(loader);
                        if (std::strcmp(name, "textures") == 0)
                        {
                            forEachCsbChild(loader, &child,
                                            [&](const stExpCsbNode& texture)
                                            {
                                                const std::string sheet =
                                                    layoutResourcePath("", texture.GetValue(loader));
                                                // insert reports true only for a path not yet in the
                                                // set, so a sheet listed three times is loaded once.
                                                // Comparing full paths rather than names lets
                                                // different spellings of one file count as the same.
                                                if (!sheet.empty() &&
                                                    triedSheets
                                                        .insert(FileUtils::getInstance()->fullPathForFilename(sheet))
                                                        .second)
                                                    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
                                            });
                        }
                        else if (std::strcmp(name, "designWidth") == 0)
                            width = finiteOrZero(floatFromText(child.GetValue(loader)));
                        else if (std::strcmp(name, "designHeight") == 0)
                            height = finiteOrZero(floatFromText(child.GetValue(loader)));
                        else if (std::strcmp(name, "widgetTree") == 0)
                        {
                            // Both measures must be positive. 960 by 640 is stored as it is; 960
                            // with a missing height falls back to the window size.
                            if (width > 0.0f && height > 0.0f)
                                guiReader->storeFileDesignSize(fileName, Size(width, height));
                            else
                                guiReader->storeFileDesignSize(fileName, Director::getInstance()->getWinSize());
                            if (child.GetType(loader) == kCsbObject)
                                widget = widgetFromBinary(loader, &child);
                            // A root layout that came out with no size takes the design size.
                            // Other kinds of root, and layouts with a size of their own, are left
                            // alone.
                            if (widget != nullptr && widget->getContentSize().equals(Size::ZERO) &&
                                dynamic_cast<ui::Layout*>(widget) != nullptr)
                                widget->setSize(Size(width, height));
                        }
                    });
    // A second pass, so that the widget tree exists before the animations are given it, wherever
    // "animation" stands in the file. Only the first such node is used.
    for (const stExpCsbNode& child : csbChildren(root, loader))
    {
        if (csbNameIs(child, loader, "animation"))
        {
            ActionManagerEx::getInstance()->initWithBinary(fileName, widget, loader, &child);
            break;
        }
    }
    return widget;
}

// Collects the class name, children and options first and acts afterwards, so the three may come
// in any order. A node with no class name gives null.
ui::Widget* WidgetPropertiesReader0300::widgetFromBinary(CsbLoader* loader, const stExpCsbNode* node)
{
    std::string className;
    // These pointers are used after the callback has ended, so forEachCsbChild must hand out nodes
    // that outlive it, not temporaries.
    const stExpCsbNode* childrenNode = nullptr;
    const stExpCsbNode* optionsNode = nullptr;
    forEachCsbChild(loader, node,
                    [&](const stExpCsbNode& child)
                    {
                        const char* name = child.GetName(loader);
                        if (std::strcmp(name, "classname") == 0)
                            className = child.GetValue(loader);
                        else if (std::strcmp(name, "children") == 0)
                            childrenNode = &child;
                        else if (std::strcmp(name, "options") == 0)
                            optionsNode = &child;
                    });
    if (className.empty())
        return nullptr;
    ui::Widget* widget = createAndApply(
        className,
        [&](WidgetReaderProtocol* reader, ui::Widget* made)
        {
            // A node without options still gives a widget, with its defaults.
            if (optionsNode != nullptr)
                setPropsForAllWidgetFromBinary(reader, made, loader, optionsNode);
        },
        [&]
        {
            std::string text;
            forEachCsbChild(loader, optionsNode,
                            [&](const stExpCsbNode& option)
                            {
                                // The first "customProperty" that is not empty wins; later ones
                                // are ignored.
                                if (text.empty() && std::strcmp(option.GetName(loader), "customProperty") == 0)
                                    text = option.GetValue(loader);
                            });
            return text;
        });
    if (widget == nullptr)
        return nullptr;
    if (childrenNode != nullptr && childrenNode->GetType(loader) == kCsbArray)
    {
        forEachCsbChild(loader, childrenNode,
                        [&](const stExpCsbNode& childNode)
                        {
                            // Entries that are not objects cannot describe a widget and are
                            // skipped; the rest are still read.
                            if (childNode.GetType(loader) != kCsbObject)
                                return;
                            if (ui::Widget* child = widgetFromBinary(loader, &childNode))
                                attachChild(widget, child);
                        });
    }
    return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, ui::Widget* widget,
                                                                CsbLoader* loader,
                                                                const stExpCsbNode* options)
{
    reader->setPropsFromBinary(widget, loader, options);
}

// Does nothing, because custom properties are JSON text in binary layouts too and createAndApply
// sends them through the JSON version.
void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromBinary(const std::string& /*classType*/,
                                                                      ui::Widget* /*widget*/,
                                                                      CsbLoader* /*loader*/,
                                                                      const stExpCsbNode* /*options*/)
{
}

// Adds child in the way its parent needs. The parent's options must already be applied, since its
// anchor point and size enter into the child's position below.
void WidgetPropertiesReader0300::attachChild(ui::Widget* parent, ui::Widget* child)
{
    if (auto* pageView = dynamic_cast<ui::PageView*>(parent))
    {
        // Pages must be layouts; any other child of a page view is dropped.
        if (auto* page = dynamic_cast<ui::Layout*>(child))
            pageView->addPage(page);
        return;
    }
    if (auto* listView = dynamic_cast<ui::ListView*>(parent))
    {
        listView->pushBackCustomItem(child);
        return;
    }
    if (dynamic_cast<ui::Layout*>(parent) == nullptr)
    {
        // A widget that is no container places its children from its anchor point.
        const Vec2& anchor = parent->getAnchorPoint();
        if (child->getPositionType() == ui::Widget::PositionType::PERCENT)
        {
            // The percent position shifts by the anchor as a fraction: (0.1, 0.2) under an anchor
            // of (0.5, 0.5) becomes (0.6, 0.7).
            const Vec2& percent = child->getPositionPercent();
            child->setPositionPercent(Vec2(percent.x + anchor.x, percent.y + anchor.y));
        }
        // The absolute position shifts by the same anchor in points. In a parent of 100 by 40
        // anchored at its centre that is (50, 20), so a child at (10, 5) moves to (60, 25).
        const Vec2& anchorInPoints = parent->getAnchorPointInPoints();
        const Vec2& position = child->getPosition();
        child->setPosition(Vec2(position.x + anchorInPoints.x, position.y + anchorInPoints.y));
    }
    parent->addChild(child);
}

} // namespace studio
