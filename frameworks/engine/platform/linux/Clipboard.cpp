/*
 * Reads and writes clipboard text through SDL after checking that the video system runs, and turns
 * each failure into an empty string or false.
 */
#include "platform/linux/Clipboard.h"

#include "core/Log.h"
#include "platform/linux/VideoSystem.h"

#include <SDL.h>

namespace tesmo::platform
{

namespace
{

bool clipboardAvailable()
{
    if (VideoSystem::isRunning())
        return true;
    log("The clipboard needs a surface; none is open");
    return false;
}

} // namespace

std::string Clipboard::getText()
{
    if (!clipboardAvailable())
        return {};
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return {};
    // SDL hands over an allocated buffer, so the text is copied out before SDL_free releases it.
    std::string result(text);
    SDL_free(text);
    return result;
}

bool Clipboard::setText(const std::string& text)
{
    if (!clipboardAvailable())
        return false;
    if (SDL_SetClipboardText(text.c_str()) != 0)
    {
        log("Cannot set the clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace tesmo::platform
