#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesmo
{

// One client of the debug console: it turns the bytes the client sends into command lines
// and uploads, and holds what waits to be sent to it. It never touches the socket: the
// server reads and writes, the session only frames, so a half-sent line or upload waits here
// without blocking anyone. Server thread only.
//
// Wire rules: a command line ends at a line feed and holds at most kMaxLineLength bytes; a
// line that starts with "upload" and a space is an upload (a file name, a space, base64 text
// and a line feed), written into the host's upload directory as it arrives.
class ConsoleSession
{
public:
    // What the session needs from the server.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Runs one complete command line (without its line feed).
        virtual void runCommandLine(ConsoleSession& session, const std::string& line) = 0;
        // The directory uploads are written into, ending with "/".
        virtual std::string uploadDirectory() const = 0;
    };

    static constexpr size_t kMaxLineLength = 511;
    static constexpr size_t kMaxUploadNameLength = 511;
    // Output that may wait for a client that does not read; more is dropped.
    static constexpr size_t kMaxPendingOutput = 1024 * 1024;

    // The session owns the socket and closes it when destroyed (a negative fd owns nothing).
    ConsoleSession(int fd, uint64_t id, Host& host);
    ~ConsoleSession();

    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    int fd() const { return _fd; }
    uint64_t id() const { return _id; }

    // Feeds received bytes; stops early once the session is closing.
    void consume(const char* data, size_t size);
    // The peer has hung up: an upload in progress ends with what it has.
    void peerClosed();

    // Queues output unless the session is closing or the client is too far behind.
    void queueOutput(std::string_view bytes);
    void queuePrompt();
    const std::string& pendingOutput() const { return _output; }
    // Drops the first count bytes of the pending output, once they were sent.
    void consumeOutput(size_t count);

    // Marks the session to be closed at the end of the server's pass. Nothing more is queued
    // or run afterwards.
    void close() { _closing = true; }
    bool isClosing() const { return _closing; }
    bool isUploading() const { return _state == State::UploadData; }

private:
    enum class State
    {
        Line,
        UploadPrefix,
        UploadName,
        UploadData,
        SkipLine,
    };

    void consumeByte(char byte);
    void lineByte(char byte);
    void finishLine();
    void uploadPrefixByte(char byte);
    void uploadNameByte(char byte);
    void startUpload();
    void uploadDataByte(char byte);
    void finishUpload();
    void refuseUpload(std::string_view reply, bool restOfLineFollows);
    bool closeIfFirstLineIsHttp();
    void writeUploadBytes(const unsigned char* bytes, size_t size);

    int _fd;
    uint64_t _id;
    Host& _host;
    State _state = State::Line;
    bool _closing = false;
    bool _firstLineSeen = false;
    std::string _line;
    std::string _uploadName;
    char _group[4] = {};
    size_t _groupSize = 0;
    int _uploadFd = -1;
    bool _uploadWriteFailed = false;
    std::string _output;
};

} // namespace tesmo
