#pragma once

#include "core/Component.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"

#include <rapidjson/document.h>

#include <string>

namespace studio
{

// Named values of a scene object: those set from code, over those of its own JSON file.
class ComAttribute : public tesmo::Component
{
public:
    static tesmo::ObjectFactory::TInfo Type;

    static ComAttribute* create();
    static tesmo::Ref* createInstance();

    bool init() override;
    // Reads "fileData" (a JSON file of resource type 0) into the attribute document.
    bool serialize(void* record) override;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    bool getBool(const std::string& key, bool def = false) const;
    // A member of the file that is no text gives the default.
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Reads the file as the attribute document; false (and an empty document) when it is no JSON.
    bool parse(const std::string& jsonFile);

protected:
    ComAttribute();

private:
    const tesmo::Value* setValue(const std::string& key) const;
    bool fileHas(const std::string& key) const;

    tesmo::ValueMap _dict;
    rapidjson::Document _doc;
};

} // namespace studio
