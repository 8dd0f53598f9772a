#include "core/ConsoleSession.h"

#include "core/Base64.h"
#include "core/ConsoleReplies.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tesmo
{

namespace
{

constexpr std::string_view kUploadPrefix = "upload";

// Bytes an upload's file name may not hold: path separators, shell and device specials,
// line breaks, and the zero byte that would cut the name short.
constexpr std::string_view kForbiddenNameBytes{":/\\?%*<>\"|\r\n\t\0", 14};

bool isAcceptableUploadName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(kForbiddenNameBytes) == std::string::npos;
}

// A browser page can make the browser send a request to the console on localhost; its
// first line then names an HTTP method. No console command is written in capitals.
bool looksLikeHttpRequestLine(std::string_view line)
{
    static constexpr std::array<std::string_view, 10> kMethods = {
        "GET ", "HEAD ", "POST ", "PUT ", "DELETE ", "CONNECT ", "OPTIONS ", "TRACE ", "PATCH ", "PRI ",
    };
    for (std::string_view method : kMethods)
    {
        if (line.substr(0, method.size()) == method)
            return true;
    }
    return false;
}

void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ConsoleSession::ConsoleSession(int fd, uint64_t id, Host& host) : _fd(fd), _id(id), _host(host) {}

ConsoleSession::~ConsoleSession()
{
    closeDescriptor(_uploadFd);
    closeDescriptor(_fd);
}

void ConsoleSession::consume(const char* data, size_t size)
{
    for (size_t i = 0; i < size && !_closing; ++i)
        consumeByte(data[i]);
}

void ConsoleSession::peerClosed()
{
    // A group cut short by the hang-up is not decoded; what was written stays.
    closeDescriptor(_uploadFd);
    _groupSize = 0;
    _state = State::Line;
    _closing = true;
}

void ConsoleSession::queueOutput(std::string_view bytes)
{
    if (_closing || bytes.size() > kMaxPendingOutput - _output.size())
        return;
    _output.append(bytes);
}

void ConsoleSession::queuePrompt()
{
    queueOutput(ConsoleReplies::kPrompt);
}

void ConsoleSession::consumeOutput(size_t count)
{
    _output.erase(0, count);
}

void ConsoleSession::consumeByte(char byte)
{
    switch (_state)
    {
    case State::Line:
        lineByte(byte);
        break;
    case State::UploadPrefix:
        uploadPrefixByte(byte);
        break;
    case State::UploadName:
        uploadNameByte(byte);
        break;
    case State::UploadData:
        uploadDataByte(byte);
        break;
    case State::SkipLine:
        if (byte == '\n')
            _state = State::Line;
        break;
    }
}

void ConsoleSession::lineByte(char byte)
{
    if (byte == '\n')
    {
        finishLine();
        return;
    }
    if (_line.size() == kMaxLineLength)
    {
        // Too long for a command: refused whole, rather than run cut or in pieces.
        if (closeIfFirstLineIsHttp())
            return;
        _line.clear();
        queueOutput(ConsoleReplies::kUnknownCommand);
        queuePrompt();
        _state = State::SkipLine;
        return;
    }
    _line.push_back(byte);
    if (_line == kUploadPrefix)
    {
        _firstLineSeen = true;
        _line.clear();
        _state = State::UploadPrefix;
    }
}

void ConsoleSession::finishLine()
{
    if (closeIfFirstLineIsHttp())
        return;
    std::string line;
    line.swap(_line);
    _host.runCommandLine(*this, line);
}

bool ConsoleSession::closeIfFirstLineIsHttp()
{
    if (_firstLineSeen)
        return false;
    _firstLineSeen = true;
    if (!looksLikeHttpRequestLine(_line))
        return false;
    close();
    return true;
}

void ConsoleSession::uploadPrefixByte(char byte)
{
    if (byte == ' ')
    {
        _uploadName.clear();
        _state = State::UploadName;
        return;
    }
    // The rest of a line such as "uploadfoo" is dropped, not run as a command of its own.
    queueOutput(ConsoleReplies::kUploadInvalidArgs);
    queuePrompt();
    _state = byte == '\n' ? State::Line : State::SkipLine;
}

void ConsoleSession::uploadNameByte(char byte)
{
    if (byte == ' ')
    {
        startUpload();
        return;
    }
    if (byte == '\n')
    {
        refuseUpload(ConsoleReplies::kUploadInvalidFileName, false);
        return;
    }
    if (_uploadName.size() == kMaxUploadNameLength)
    {
        refuseUpload(ConsoleReplies::kUploadInvalidFileName, true);
        return;
    }
    _uploadName.push_back(byte);
}

void ConsoleSession::startUpload()
{
    if (!isAcceptableUploadName(_uploadName))
    {
        refuseUpload(ConsoleReplies::kUploadInvalidFileName, true);
        return;
    }
    const std::string path = _host.uploadDirectory() + _uploadName;
    // O_NOFOLLOW: a link planted in the writable directory must not redirect the write.
    _uploadFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (_uploadFd < 0)
    {
        refuseUpload(ConsoleReplies::kCannotCreateFile, true);
        return;
    }
    _uploadWriteFailed = false;
    _groupSize = 0;
    _state = State::UploadData;
}

void ConsoleSession::uploadDataByte(char byte)
{
    if (byte == '\n')
    {
        finishUpload();
        return;
    }
    _group[_groupSize++] = byte;
    if (_groupSize < sizeof(_group))
        return;
    _groupSize = 0;
    unsigned char* decoded = nullptr;
    const size_t length =
        base64Decode(reinterpret_cast<const unsigned char*>(_group), sizeof(_group), &decoded);
    if (decoded != nullptr)
        writeUploadBytes(decoded, length);
    std::free(decoded);
}

void ConsoleSession::finishUpload()
{
    // A group that ends at the line feed is not decoded.
    _groupSize = 0;
    closeDescriptor(_uploadFd);
    queuePrompt();
    _state = State::Line;
}

void ConsoleSession::refuseUpload(std::string_view reply, bool restOfLineFollows)
{
    queueOutput(reply);
    queuePrompt();
    _state = restOfLineFollows ? State::SkipLine : State::Line;
}

void ConsoleSession::writeUploadBytes(const unsigned char* bytes, size_t size)
{
    while (size > 0 && !_uploadWriteFailed)
    {
        const ssize_t written = ::write(_uploadFd, bytes, size);
        if (written < 0)
        {
            if (errno != EINTR)
                _uploadWriteFailed = true;
            continue;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

} // namespace tesmo
