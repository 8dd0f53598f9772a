/*
 * Builds the console's built-in commands and registers them in its command table. Command
 * callbacks arrive on the server thread, so a handler reads its arguments and answers help or
 * usage errors right there, while work that touches the Director, the file utilities or the engine
 * links is queued to the main thread. A queued task carries plain values and, when it has
 * something to report, a reply target taken beforehand, because the handler may have returned long
 * before the task runs. The report builders and the swipe path calculation are free functions that
 * the handlers and tasks call.
 */
#include "core/ConsoleCommands.h"

#include "core/Console.h"
#include "core/ConsoleReplies.h"
#include "core/ConsoleText.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/LogText.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "platform/FileUtils.h"

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

namespace tesmo
{

namespace
{

using ConsoleText::formatReply;

// No screen is this large; the bound also caps the number of moves one swipe queues.
constexpr double kMaxTouchCoordinate = 32768.0;

constexpr const char* kDirectorHelp = "available director directives:\n"
                                      "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to "
                                      "reduce CPU consumption\n"
                                      "\tend, exit this app.\n"
                                      "\tresume, resume all scheduled timers\n"
                                      "\tstop, Stops the animation. Nothing will be drawn.\n"
                                      "\tstart, Restart the animation again, Call this function only if "
                                      "[director stop] was called earlier\n";

constexpr const char* kTouchHelp = "available touch directives:\n"
                                   "\ttap x y: simulate touch tap at (x,y)\n"
                                   "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";

// Shared by tap and swipe, for a wrong number of words as well as for a coordinate that can't be
// read or is out of range.
constexpr const char* kTouchInvalidArguments = "touch: invalid arguments.\n";

const char* onOff(bool on)
{
    return on ? "on" : "off";
}

// Report numbers are whole; a value out of int's range (or not a number) must not make the
// conversion undefined.
int truncatedToInt(float value)
{
    // Infinities and NaN end here as 0. NaN has to be caught first, since both comparisons below
    // would be false for it and let it through to the cast.
    if (!std::isfinite(value))
        return 0;
    // INT_MAX has no exact float: it rounds up to 2147483648, one more than int can hold, hence >=
    // rather than >. The next float below that is 2147483520, which fits.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    // The cast drops the fraction towards zero, so 959.9 becomes 959 and -0.5 becomes 0.
    return static_cast<int>(value);
}

// A touch coordinate: a number that a screen can hold.
bool readTouchCoordinate(std::string_view text, float* coordinate)
{
    double value = 0.0;
    // The range is tested on the double, before it is narrowed to float. The bound itself passes,
    // so 32768 and -32768 are accepted; on rejection the caller's coordinate is left as it was.
    if (!ConsoleText::isFloat(text, &value) || !std::isfinite(value) ||
        std::fabs(value) > kMaxTouchCoordinate)
        return false;
    *coordinate = static_cast<float>(value);
    return true;
}

// Reads the words after the directive, so piece 1 lands in out[0]. The array must hold one float
// fewer than there are pieces, which is why the callers check the number of pieces first. On
// failure the coordinates before the bad one have already been written, so the array must not be
// used.
bool readTouchCoordinates(const std::vector<std::string_view>& pieces, float* out)
{
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (!readTouchCoordinate(pieces[i], &out[i - 1]))
            return false;
    }
    return true;
}

std::string projectionName(Director::Projection projection)
{
    switch (projection)
    {
    case Director::Projection::_2D:
        return "2d";
    case Director::Projection::_3D:
        return "3d";
    case Director::Projection::CUSTOM:
        return "custom";
    }
    // Reached by a value that is none of the enumerators. With no default label in the switch,
    // compilers can warn when an enumerator is added but not handled.
    return "unknown";
}

// A name from a script or a file, on a line of a report a client's terminal shows: it can
// neither start a line of its own nor drive the terminal.
std::string shown(const std::string& name)
{
    return printableLogText(name, kMaxLogLength);
}

// Runs in a main-thread task. All the headings are printed even when there is no FileUtils
// instance, so the layout of the report stays the same and the sections that depend on it are just
// empty.
std::string fileUtilsReport(const ConsoleEngineLinks& links)
{
    std::string text = "\nSearch Paths:\n";
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils != nullptr)
    {
        for (const std::string& path : fileUtils->getSearchPaths())
            text += shown(path) + "\n";
    }
    text += "\nResolution Order:\n";
    if (fileUtils != nullptr)
    {
        for (const std::string& order : fileUtils->getSearchResolutionsOrder())
            text += shown(order) + "\n";
    }
    text += "\nWriteble Path:\n";
    if (fileUtils != nullptr)
        text += shown(fileUtils->getWritablePath());
    text += "\n";
    text += "\nFull Path Cache:\n";
    for (const auto& [name, fullPath] : links.fullPathCache())
        text += shown(name) + " -> " + shown(fullPath) + "\n";
    return text;
}

// Runs in a main-thread task, where the Director and the design resolution can be read together.
// Sizes and positions are floats, so they pass through truncatedToInt to match the %d fields.
std::string resolutionReport(const ConsoleEngineLinks& links)
{
    Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    const ConsoleDesignResolution design = links.designResolution();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    return formatReply("Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                       "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                       truncatedToInt(points.width), truncatedToInt(points.height),
                       truncatedToInt(pixels.width), truncatedToInt(pixels.height),
                       truncatedToInt(design.size.width), truncatedToInt(design.size.height), design.policy,
                       truncatedToInt(origin.x), truncatedToInt(origin.y), truncatedToInt(visible.width),
                       truncatedToInt(visible.height));
}

// Depth-first, children in child order; walked with an explicit stack so a deep tree cannot
// exhaust the main thread's stack.
std::string sceneGraphReport(Node* root)
{
    // The root may be null, as when no scene is running: the loop is then skipped and the report
    // is a blank line followed by a total of 0.
    std::string text = "\n";
    int total = 0;
    std::vector<std::pair<Node*, size_t>> pending;
    if (root != nullptr)
        pending.emplace_back(root, 0);
    while (!pending.empty())
    {
        // The pair is copied out, not referenced, because pop_back destroys the element and the
        // pushes below may reallocate the vector.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // One dash per level: the root's line starts with the space alone, a child's with "- " and
        // a grandchild's with "-- ".
        text.append(depth, '-');
        text += ' ';
        text += shown(node->getDescription());
        text += '\n';
        ++total;
        // Children are pushed last to first because the stack hands back the latest entry first.
        // For children A and B, B is pushed and then A, so A is popped next and its whole subtree
        // is printed before B.
        const Vector<Node*>& children = node->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    text += formatReply("Total Nodes: %d\n", total);
    return text;
}

// The three integers of "resolution width height policy"; a missing or unreadable one is 0,
// and so is every one after it.
void readResolution(const std::string& args, int* width, int* height, int* policy)
{
    *width = *height = *policy = 0;
    // Extraction stops for good at the first failure, and the zeros set above stay in the outputs
    // not reached. "960 640" gives 960, 640 and 0; "960 x 2" gives 960, 0 and 0, as the 2 is never
    // read.
    std::istringstream stream(args);
    stream >> *width >> *height >> *policy;
}

// Holds the handlers as member functions and nothing but a reference to the console, so it is
// cheap to copy into the callbacks. Any state a command needs between calls lives in the console
// or the engine, not here.
class BuiltinCommands
{
public:
    explicit BuiltinCommands(Console& console) : _console(console) {}

    void addAll();

private:
    void add(const char* name, const char* help, void (BuiltinCommands::*handler)(int, const std::string&));

    void config(int fd, const std::string& args);
    void debugMessages(int fd, const std::string& args);
    void director(int fd, const std::string& args);
    void exit(int fd, const std::string& args);
    void fileUtils(int fd, const std::string& args);
    void fps(int fd, const std::string& args);
    void help(int fd, const std::string& args);
    void projection(int fd, const std::string& args);
    void resolution(int fd, const std::string& args);
    void sceneGraph(int fd, const std::string& args);
    void texture(int fd, const std::string& args);
    void touch(int fd, const std::string& args);
    void upload(int fd, const std::string& args);
    void version(int fd, const std::string& args);

    void tap(int fd, const std::vector<std::string_view>& pieces);
    void swipe(int fd, const std::vector<std::string_view>& pieces);

    // Runs work on the main thread with the engine links of the moment.
    template<class Work>
    void onMainThread(Work work)
    {
        // The links are fetched when the work is queued, not when it runs, and the shared pointer
        // keeps that set alive even if setEngineLinks replaces it in between. The task is stored
        // in a std::function, so whatever the work captures must be copyable. Without a scheduler
        // the task is dropped, and a command that replies from it then sends nothing.
        _console.performInMainThread([links = _console.getEngineLinks(), work = std::move(work)]
                                     { work(*links); });
    }

    Console& _console;
};

// The names are the keys of the console's table: registering a name again replaces the earlier
// command, so two entries here must not share one.
void BuiltinCommands::addAll()
{
    add("config", "Print the Configuration object", &BuiltinCommands::config);
    add("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
        &BuiltinCommands::debugMessages);
    add("director", "director commands, type -h or [director help] to list supported directives",
        &BuiltinCommands::director);
    add("exit", "Close connection to the console", &BuiltinCommands::exit);
    add("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ", &BuiltinCommands::fileUtils);
    add("fps", "Turn on / off the FPS. Args: [on | off] ", &BuiltinCommands::fps);
    add("help", "Print this message", &BuiltinCommands::help);
    add("projection", "Change or print the current projection. Args: [2d | 3d]",
        &BuiltinCommands::projection);
    add("resolution", "Change or print the window resolution. Args: [width height resolution_policy | ]",
        &BuiltinCommands::resolution);
    add("scenegraph", "Print the scene graph", &BuiltinCommands::sceneGraph);
    add("texture", "Flush or print the TextureCache info. Args: [flush | ] ", &BuiltinCommands::texture);
    add("touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
        &BuiltinCommands::touch);
    add("upload", "upload file. Args: [filename base64_encoded_data]", &BuiltinCommands::upload);
    add("version", "print version string ", &BuiltinCommands::version);
}

// Wraps a member function as a table callback. The lambda owns a copy of this object and is
// mutable because the handlers are not const, while captured copies otherwise would be.
void BuiltinCommands::add(const char* name, const char* help,
                          void (BuiltinCommands::*handler)(int, const std::string&))
{
    // The commands live in the console's table, so they cannot outlive the console they use.
    _console.addCommand({name, help, [commands = *this, handler](int fd, const std::string& args) mutable {
                             (commands.*handler)(fd, args);
                         }});
}

// The reply target is made here because replyTarget belongs to the server thread; the task may
// then use it from the main thread. The prompt is sent by the same task, after the text, as the
// text doesn't exist until the task runs.
void BuiltinCommands::config(int fd, const std::string&)
{
    onMainThread(
        [target = _console.replyTarget(fd)](const ConsoleEngineLinks& links)
        {
            target.send(links.configurationInfo());
            target.send(ConsoleReplies::kPrompt);
        });
}

void BuiltinCommands::debugMessages(int fd, const std::string& args)
{
    // The flag is atomic, so it is set or read here without going through the main thread.
    // Switching gives no reply; any other argument, including none, reports the current state.
    if (args == "on" || args == "off")
        _console.setSendDebugStrings(args == "on");
    else
        _console.reply(fd, formatReply("Debug message is: %s\n", onOff(_console.isSendingDebugStrings())));
}

void BuiltinCommands::director(int fd, const std::string& args)
{
    if (args == "help" || args == "-h")
    {
        _console.reply(fd, kDirectorHelp);
        return;
    }
    // Lambdas without captures convert to this plain function pointer, so the queued task holds
    // just a pointer. It stays null for an unknown or missing directive, and then nothing is
    // queued and no reply is made here.
    void (*action)(Director*) = nullptr;
    if (args == "pause")
        action = [](Director* director) { director->pause(); };
    else if (args == "resume")
        action = [](Director* director) { director->resume(); };
    else if (args == "stop")
        action = [](Director* director) { director->stopAnimation(); };
    else if (args == "start")
        action = [](Director* director) { director->startAnimation(); };
    else if (args == "end")
        action = [](Director* director) { director->end(); };
    // The Director is looked up inside the task, on the main thread, not on the server thread
    // where this line runs.
    if (action != nullptr)
        onMainThread([action](const ConsoleEngineLinks&) { action(Director::getInstance()); });
}

void BuiltinCommands::exit(int fd, const std::string&)
{
    // The client is just marked here and closed after the current pass, so the session is still
    // there when this callback returns to the server.
    _console.closeClient(fd);
}

void BuiltinCommands::fileUtils(int fd, const std::string& args)
{
    if (args == "flush")
    {
        onMainThread(
            [](const ConsoleEngineLinks&)
            {
                // A null instance means there is nothing to purge, and the task ends quietly.
                if (FileUtils* fileUtils = FileUtils::getInstance())
                    fileUtils->purgeCachedEntries();
            });
    }
    else if (args.empty())
    {
        onMainThread(
            [target = _console.replyTarget(fd)](const ConsoleEngineLinks& links)
            {
                target.send(fileUtilsReport(links));
                target.send(ConsoleReplies::kPrompt);
            });
    }
    else
    {
        // An unknown argument needs nothing from the engine, so the answer is queued straight from
        // the server thread.
        _console.reply(fd, formatReply("Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                                       args.c_str()));
    }
}

void BuiltinCommands::fps(int fd, const std::string& args)
{
    if (args == "on" || args == "off")
    {
        // Reduced to a bool first, because args may be gone by the time the task runs.
        const bool on = args == "on";
        onMainThread([on](const ConsoleEngineLinks&) { Director::getInstance()->setDisplayStats(on); });
        return;
    }
    // Any argument other than on or off, including none, asks for the state, which is read on the
    // main thread when the task runs. An "fps on" queued earlier therefore shows up here if the
    // tasks run in order.
    onMainThread(
        [target = _console.replyTarget(fd)](const ConsoleEngineLinks&)
        { target.send(formatReply("FPS is: %s\n", onOff(Director::getInstance()->isDisplayStats()))); });
}

void BuiltinCommands::help(int fd, const std::string&)
{
    _console.reply(fd, _console.helpListing());
}

void BuiltinCommands::projection(int fd, const std::string& args)
{
    if (args.empty())
    {
        onMainThread(
            [target = _console.replyTarget(fd)](const ConsoleEngineLinks&)
            {
                const std::string name = projectionName(Director::getInstance()->getProjection());
                target.send(formatReply("Current projection: %s\n", name.c_str()));
            });
    }
    else if (args == "2d" || args == "3d")
    {
        // The word is turned into an enumerator here, so unsupported words are turned down before
        // anything is queued and the task carries just the value.
        const Director::Projection projection =
            args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        onMainThread([projection](const ConsoleEngineLinks&)
                     { Director::getInstance()->setProjection(projection); });
    }
    else
    {
        _console.reply(
            fd, formatReply("Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str()));
    }
}

void BuiltinCommands::resolution(int fd, const std::string& args)
{
    if (args.empty())
    {
        onMainThread([target = _console.replyTarget(fd)](const ConsoleEngineLinks& links)
                     { target.send(resolutionReport(links)); });
        return;
    }
    int width = 0;
    int height = 0;
    int policy = 0;
    // The numbers are read on the server thread and captured by value; the task turns width and
    // height into floats for the link, while the policy stays an integer.
    readResolution(args, &width, &height, &policy);
    onMainThread(
        [width, height, policy](const ConsoleEngineLinks& links)
        { links.setDesignResolution(static_cast<float>(width), static_cast<float>(height), policy); });
}

void BuiltinCommands::sceneGraph(int fd, const std::string&)
{
    onMainThread(
        [target = _console.replyTarget(fd)](const ConsoleEngineLinks&)
        {
            // The running scene is fetched and walked within one task, so the tree is read on the
            // main thread from start to end. A null scene is handled by the report.
            target.send(sceneGraphReport(Director::getInstance()->getRunningScene()));
            target.send(ConsoleReplies::kPrompt);
        });
}

void BuiltinCommands::texture(int fd, const std::string& args)
{
    if (args == "flush")
    {
        // Textures are dropped through the link on the main thread, and no reply follows.
        onMainThread([](const ConsoleEngineLinks& links) { links.removeAllTextures(); });
    }
    else if (args.empty())
    {
        onMainThread(
            [target = _console.replyTarget(fd)](const ConsoleEngineLinks& links)
            {
                target.send(links.cachedTextureInfo());
                target.send(ConsoleReplies::kPrompt);
            });
    }
    else
    {
        _console.reply(fd, formatReply("Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                                       args.c_str()));
    }
}

void BuiltinCommands::touch(int fd, const std::string& args)
{
    const std::vector<std::string_view> pieces = ConsoleText::splitAtSpaces(args);
    // Guards the pieces[0] reads below: empty arguments yield no first word to compare.
    if (pieces.empty())
        return;
    if (pieces[0] == "help" || pieces[0] == "-h")
        _console.reply(fd, kTouchHelp);
    else if (pieces[0] == "tap")
        tap(fd, pieces);
    else if (pieces[0] == "swipe")
        swipe(fd, pieces);
}

void BuiltinCommands::tap(int fd, const std::vector<std::string_view>& pieces)
{
    float point[2] = {};
    // The count includes the word "tap", so "tap 100 200" has 3 pieces and fills point with 100
    // and 200. It is tested first, and the short-circuit keeps readTouchCoordinates from writing
    // past the two floats.
    if (pieces.size() != 3 || !readTouchCoordinates(pieces, point))
    {
        _console.reply(fd, kTouchInvalidArguments);
        return;
    }
    // Drawn here because the id generator belongs to the server thread. The same id goes with both
    // events, which marks them as one touch.
    const intptr_t id = _console.nextTouchId();
    const float x = point[0];
    const float y = point[1];
    // Both events are sent from one task, so no other queued task can come between the press and
    // its release.
    onMainThread(
        [id, x, y](const ConsoleEngineLinks& links)
        {
            links.touch(EventTouch::EventCode::BEGAN, id, x, y);
            links.touch(EventTouch::EventCode::ENDED, id, x, y);
        });
}

void BuiltinCommands::swipe(int fd, const std::vector<std::string_view>& pieces)
{
    float points[4] = {};
    // Five pieces: the word "swipe" and four numbers, stored as x1, y1, x2, y2. As in tap, the
    // count has to be checked before the array is filled.
    if (pieces.size() != 5 || !readTouchCoordinates(pieces, points))
    {
        _console.reply(fd, kTouchInvalidArguments);
        return;
    }
    const intptr_t id = _console.nextTouchId();
    const Vec2 from(points[0], points[1]);
    const Vec2 to(points[2], points[3]);
    // The moves are worked out in the capture, on the server thread, so the main thread has just
    // the events to send. All of them go out in a single task, not spread over frames.
    onMainThread(
        [id, from, to, moves = consoleSwipeMoves(from.x, from.y, to.x, to.y)](const ConsoleEngineLinks& links)
        {
            links.touch(EventTouch::EventCode::BEGAN, id, from.x, from.y);
            for (const Vec2& move : moves)
                links.touch(EventTouch::EventCode::MOVED, id, move.x, move.y);
            // The path stops short of the target, so this event is what brings the touch to the
            // exact end point.
            links.touch(EventTouch::EventCode::ENDED, id, to.x, to.y);
        });
}

void BuiltinCommands::upload(int fd, const std::string&)
{
    // The server takes "upload " lines before the table; this runs only when called directly.
    _console.reply(fd, ConsoleReplies::kUploadInvalidArgs);
}

void BuiltinCommands::version(int fd, const std::string&)
{
    _console.reply(fd, formatReply("%s\n", consoleVersionText()));
}

} // namespace

void addBuiltinConsoleCommands(Console& console)
{
    // The temporary needs to last just for this call, since the callbacks keep copies of it. The
    // console itself is held by reference.
    BuiltinCommands(console).addAll();
}

// Lists the points between start and end, both left out, by moving one unit at a time along the
// longer axis and a proportional part along the other. From (0,0) to (4,2) the ratio is 0.5 and
// the moves are (1,0.5), (2,1) and (3,1.5).
std::vector<Vec2> consoleSwipeMoves(float x1, float y1, float x2, float y2)
{
    std::vector<Vec2> moves;
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    const float stepX = x1 < x2 ? 1.0f : -1.0f;
    const float stepY = y1 < y2 ? 1.0f : -1.0f;
    Vec2 point(x1, y1);
    // Being strictly longer, dx is above zero in this branch, so the division is well defined.
    // Equal lengths go to the other branch, where the ratio is 1.
    if (dx > dy)
    {
        const float ratio = dy / dx;
        // dx counts down the distance left and the loop ends once it is 1 or less, so a length of
        // 2.5 gives two moves. Coordinates within the swipe command's limit put at most 65536
        // units between the ends, hence at most 65535 moves.
        for (; dx > 1.0f; dx -= 1.0f)
        {
            point.x += stepX;
            if (y1 != y2)
                point.y += stepY * ratio;
            moves.push_back(point);
        }
    }
    else
    {
        // When both points coincide dy is 0 and the guard avoids 0 / 0. The loop then doesn't run
        // and the result is empty, so such a swipe sends just its begin and end events.
        const float ratio = dy > 0.0f ? dx / dy : 0.0f;
        for (; dy > 1.0f; dy -= 1.0f)
        {
            point.y += stepY;
            if (x1 != x2)
                point.x += stepX * ratio;
            moves.push_back(point);
        }
    }
    return moves;
}

} // namespace tesmo
