#pragma once

#include "core/Ref.h"
#include "core/Value.h"
#include "core/math/Size.h"
#include "platform/FailedFiles.h"

#include <rapidjson/document.h>

#include <map>
#include <string>

namespace tesmo::ui
{
class Widget;
}

namespace studio
{

// Turns the editor's UI layout files, JSON or binary, old format or current, into widget trees:
// it loads the sprite sheets a file lists, records its design size, builds the root widget with
// the layout reader of the file's format and hands the file's animation to the action player.
// While a file is read, the file path holds that file's folder, which the widget readers put in
// front of local resource names. A singleton; main thread only.
class GUIReader : public tesmo::Ref
{
public:
    // A custom widget class's property callback: class name, widget, custom options.
    using SEL_ParseEvent = void (tesmo::Ref::*)(const std::string&, tesmo::Ref*, const rapidjson::Value&);
    using ParseCallBackMap = std::map<std::string, SEL_ParseEvent>;
    using ParseObjectMap = std::map<std::string, tesmo::Ref*>;

    static GUIReader* getInstance();
    static void destroyInstance();

    // "a.b.c.d" as a*1000 + b*100 + c*10 + d (each part as atoi reads it, saturating); 0 for a
    // text shorter than 7 characters.
    int getVersionInteger(const char* version);

    void storeFileDesignSize(const char* fileName, const tesmo::Size& size);
    // The design size recorded for the file, or zero when none was.
    tesmo::Size getFileDesignSize(const char* fileName) const;

    // The root widget of the layout file (autoreleased), or null. A file that is no layout is
    // named once and not read again until it changes.
    tesmo::ui::Widget* widgetFromJsonFile(const char* fileName);
    tesmo::ui::Widget* widgetFromBinaryFile(const char* fileName);

    const std::string& getFilePath() const { return _filePath; }
    void setFilePath(const std::string& path) { _filePath = path; }

    ParseObjectMap getParseObjectMap() const { return _mapObject; }
    ParseCallBackMap getParseCallBackMap() const { return _mapParseSelector; }

    ~GUIReader() override;

protected:
    GUIReader();

private:
    std::string _filePath;
    tesmo::ValueMap _fileDesignSizes;
    ParseCallBackMap _mapParseSelector;
    ParseObjectMap _mapObject;
    // Binary layouts that are no Studio binary document.
    tesmo::FailedFiles _undecodableBinaries;
};

} // namespace studio
