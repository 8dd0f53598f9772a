/*
 * Builds a widget tree from a Studio layout file, in JSON or binary form. Both entry points record
 * the file's folder in _filePath, open the document, find its version and hand the root to a
 * properties reader, which is released once the tree is made. getVersionInteger turns the version
 * text into the number that selects the reader. The shared instance also keeps design sizes by
 * file name and the binaries that could not be decoded, so both last from one read to the next.
 */
#include "editor-support/studio/GUIReader.h"

#include "core/NumericConversions.h"
#include "core/ObjectFactory.h"
#include "editor-support/DocumentReadCount.h"
#include "editor-support/studio/ButtonReader.h"
#include "editor-support/studio/CheckBoxReader.h"
#include "editor-support/studio/CsbChildren.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/ImageViewReader.h"
#include "editor-support/studio/LayoutJson.h"
#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/ListViewReader.h"
#include "editor-support/studio/LoadingBarReader.h"
#include "editor-support/studio/PageViewReader.h"
#include "editor-support/studio/ScrollViewReader.h"
#include "editor-support/studio/SliderReader.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/TextAtlasReader.h"
#include "editor-support/studio/TextBMFontReader.h"
#include "editor-support/studio/TextFieldReader.h"
#include "editor-support/studio/TextReader.h"
#include "editor-support/studio/WidgetPropertiesReader0250.h"
#include "editor-support/studio/WidgetPropertiesReader0300.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace studio
{

using namespace tesmo;

namespace
{

const tesmo::FileReader kLayoutReader("GUIReader");

// Null until getInstance first needs a reader, and again after destroyInstance.
GUIReader* s_sharedReader = nullptr;

// A version part as atoi reads it, saturating.
long long versionPart(const std::string& text)
{
    return parseInt(text.c_str());
}

int saturate(long long value)
{
    // The clamp comes before the cast, so an oversized version still compares as very large and
    // does not wrap to a negative number.
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The folder of a path, up to and including its last '/'; "" without one.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "ui/main/menu.json" gives "ui/main/", and "menu.json" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

GUIReader* GUIReader::getInstance()
{
    if (s_sharedReader == nullptr)
        s_sharedReader = new GUIReader();
    return s_sharedReader;
}

void GUIReader::destroyInstance()
{
    GUIReader* reader = s_sharedReader;
    // Cleared before the release, so a getInstance call made while the old reader goes away
    // creates a new one and does not return the old one.
    s_sharedReader = nullptr;
    if (reader != nullptr)
        reader->release();
}

GUIReader::GUIReader()
{
    // Each class registers itself while the program loads; these entries change nothing then,
    // since the first registration of a name stays.
    ObjectFactory* factory = ObjectFactory::getInstance();
    // Each widget kind has two entries, one for the widget under its plain name and one for its
    // reader with "Reader" appended.
    const ObjectFactory::TInfo registrations[] = {
        {"ButtonReader", &ButtonReader::createInstance},
        {"CheckBoxReader", &CheckBoxReader::createInstance},
        {"SliderReader", &SliderReader::createInstance},
        {"ImageViewReader", &ImageViewReader::createInstance},
        {"LoadingBarReader", &LoadingBarReader::createInstance},
        {"TextAtlasReader", &TextAtlasReader::createInstance},
        {"TextReader", &TextReader::createInstance},
        {"TextBMFontReader", &TextBMFontReader::createInstance},
        {"TextFieldReader", &TextFieldReader::createInstance},
        {"LayoutReader", &LayoutReader::createInstance},
        {"PageViewReader", &PageViewReader::createInstance},
        {"ScrollViewReader", &ScrollViewReader::createInstance},
        {"ListViewReader", &ListViewReader::createInstance},
        {"Button", &ui::Button::createInstance},
        {"CheckBox", &ui::CheckBox::createInstance},
        {"ImageView", &ui::ImageView::createInstance},
        {"Text", &ui::Text::createInstance},
        {"TextAtlas", &ui::TextAtlas::createInstance},
        {"TextBMFont", &ui::TextBMFont::createInstance},
        {"LoadingBar", &ui::LoadingBar::createInstance},
        {"Slider", &ui::Slider::createInstance},
        {"TextField", &ui::TextField::createInstance},
        {"Layout", &ui::Layout::createInstance},
        {"ListView", &ui::ListView::createInstance},
        {"PageView", &ui::PageView::createInstance},
        {"ScrollView", &ui::ScrollView::createInstance},
    };
    for (const ObjectFactory::TInfo& registration : registrations)
        factory->registerType(registration);
}

GUIReader::~GUIReader() = default;

int GUIReader::getVersionInteger(const char* version)
{
    if (version == nullptr)
        return 0;
    std::string rest = version;
    if (rest.size() < 7)
        return 0;
    long long parts[4] = {};
    for (int i = 0; i < 3; ++i)
    {
        const size_t dot = rest.find('.');
        parts[i] = versionPart(rest.substr(0, dot));
        // Without a dot the same text, less its last character, is read again as the next part. In
        // "1.6.0012" the third part is 12 and the fourth is 1, from "001", which makes 1721.
        if (dot != std::string::npos)
            rest = rest.substr(dot + 1);
        else if (!rest.empty())
            rest.pop_back();
    }
    // Text after a further dot is ignored.
    parts[3] = versionPart(rest.substr(0, rest.find('.')));
    return saturate(parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3]);
}

void GUIReader::storeFileDesignSize(const char* fileName, const Size& size)
{
    const std::string name = fileName != nullptr ? fileName : "";
    // A size takes two entries, the file name with "width" and with "height" appended;
    // getFileDesignSize must build the same keys. Storing a name again replaces its size.
    _fileDesignSizes[name + "width"] = Value(size.width);
    _fileDesignSizes[name + "height"] = Value(size.height);
}

Size GUIReader::getFileDesignSize(const char* fileName) const
{
    const std::string name = fileName != nullptr ? fileName : "";
    const auto width = _fileDesignSizes.find(name + "width");
    const auto height = _fileDesignSizes.find(name + "height");
    // A size is returned only when both halves are found; an unknown file gives the zero size.
    if (width == _fileDesignSizes.end() || height == _fileDesignSizes.end())
        return Size::ZERO;
    return Size(width->second.asFloat(), height->second.asFloat());
}

ui::Widget* GUIReader::widgetFromJsonFile(const char* fileName)
{
    const std::string name = fileName != nullptr ? fileName : "";
    const DocumentReadCount::Scope counting("GUIReader", name);
    // The folder comes from the name as given, while widgetFromBinaryFile takes it from the
    // resolved full path. It is set before the read, so it changes even when the read fails.
    _filePath = folderOf(name);
    rapidjson::Document document;
    if (!readStudioJsonFile(document, name, kLayoutReader))
        return nullptr;

    const char* version = layoutjson::helper().getStringValue_json(document, "version");
    WidgetPropertiesReader* reader = nullptr;
    if (version != nullptr && getVersionInteger(version) > 249)
        reader = new WidgetPropertiesReader0300();
    else
        reader = new WidgetPropertiesReader0250();
    // The path stays alive in a copy: a widget reader may change the shared one.
    const std::string path = _filePath;
    ui::Widget* widget = reader->createWidget(document, path.c_str(), name.c_str());
    // The reader serves one document only; the widget it made is returned after the reader is let
    // go.
    reader->release();
    return widget;
}

ui::Widget* GUIReader::widgetFromBinaryFile(const char* fileName)
{
    const std::string name = fileName != nullptr ? fileName : "";
    const DocumentReadCount::Scope counting("GUIReader", name);
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(name);
    _filePath = folderOf(fullPath);
    // Checked before the read, so a missing file is reported as missing and not as an undecodable
    // document.
    if (MissingFileLog::reportIfMissing(name, "GUIReader"))
        return nullptr;
    // The list is filled at the end of this method, so a file that failed to decode earlier can be
    // turned away here without being read again.
    if (_undecodableBinaries.failedAsItIs(fullPath))
        return nullptr;
    int32_t size = 0;
    unsigned char* bytes = files->getFileData(fullPath, "rb", &size);
    ui::Widget* widget = nullptr;
    {
        // An uncompressed document is read in place from bytes, so this inner block ends the
        // loader's life before the buffer is freed.
        CsbLoader loader;
        // An empty or unreadable file has no header either, and is named as one.
        const char* fault = loader.faultOpening(bytes, size > 0 ? static_cast<size_t>(size) : 0);
        if (fault == nullptr)
        {
            const stExpCsbNode* root = loader.GetRootNode();
            const int kind = root->GetType(&loader);
            // A root of another kind gives no widget. The document itself opened, so it is not
            // named as undecodable.
            if (kind == kCsbObject || kind == kCsbArray)
            {
                std::string version;
                bool found = false;
                // The loop cannot be left early, so the flag makes the first "version" child win
                // over later ones. The text is copied into a string of its own.
                forEachCsbChild(&loader, root,
                                [&](const stExpCsbNode& child)
                                {
                                    if (!found && std::strcmp(child.GetName(&loader), "version") == 0)
                                    {
                                        version = child.GetValue(&loader);
                                        found = true;
                                    }
                                });
                // There is no older reader to fall back on for binary documents: a version of 249
                // or less, or none at all (an empty text counts as 0), leaves the widget null.
                if (getVersionInteger(version.c_str()) > 249)
                {
                    auto* reader = new WidgetPropertiesReader0300();
                    // The loader goes along with the root because the records hold offsets, which
                    // their accessors resolve through it.
                    widget = reader->createWidgetFromBinary(&loader, root, name.c_str());
                    reader->release();
                }
            }
        }
        else
        {
            const std::string failure =
                std::string("is not a Studio binary document (") + fault + "); no widget is made of it";
            // Stored under the full path, the same key that is looked up before the read.
            _undecodableBinaries.name(fullPath, kLayoutReader, failure.c_str());
        }
    }
    // Reached by every path that read the file, whether or not a widget was made; free accepts
    // null.
    std::free(bytes);
    return widget;
}

} // namespace studio
