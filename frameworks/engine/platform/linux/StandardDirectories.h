#pragma once

#include <string>

namespace tesmo
{
namespace StandardDirectories
{

// The folder that stands in for the application bundle: $TESMO_RESOURCE_ROOT, else the current
// working directory. Absolute, ending in "/".
std::string resourceRoot();

// Where the program keeps its own files: $XDG_DATA_HOME (else ~/.local/share) + "/tesmo/".
// Created when missing; always ends in "/".
std::string userData();

// Where cached files live, among them the legacy "UserDefault.xml": $XDG_CACHE_HOME
// (else ~/.cache) + "/tesmo/". Created when missing; always ends in "/".
std::string userCache();

} // namespace StandardDirectories
} // namespace tesmo
