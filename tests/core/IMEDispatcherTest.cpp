/*
 * Exercises the shared dispatcher that passes text input and keyboard notices to its delegates.
 * Probes register themselves on construction and leave on destruction, and write each callback
 * into a log that the tests compare as a whole, which checks order as well as content. Text goes
 * to the one attached delegate, whereas keyboard notices go to all registered ones. The dispatcher
 * is a singleton that outlives each test, so the probes are locals whose destruction leaves it
 * clean for the next test.
 */
#include "core/IMEDispatcher.h"
#include "core/IMEDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using tesmo::IMEDelegate;
using tesmo::IMEDispatcher;
using tesmo::IMEKeyboardNotificationInfo;
using Log = std::vector<std::string>;

// A delegate that records its callbacks into a log shared by a test.
class Probe : public IMEDelegate
{
public:
    // Consents to attaching and detaching unless told otherwise. The log is held by plain pointer
    // and must outlive the probe, so the tests declare the log first.
    Probe(std::string name, Log* log, bool canAttach = true, bool canDetach = true)
        : canAttach(canAttach), canDetach(canDetach), _name(std::move(name)), _log(log)
    {
    }

    // The two consents are public so that a test can change its mind between calls.
    bool canAttach;
    bool canDetach;
    // Runs inside the willShow callback, after it has been logged, which lets a test add or remove
    // delegates while the dispatcher is still walking its list.
    std::function<void()> onWillShow;

protected:
    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { record("attached"); }
    void didDetachWithIME() override { record("detached"); }
    // Takes exactly len bytes from the text, so the log shows the length that was passed as well
    // as the characters.
    void insertText(const char* text, size_t len) override { record("insert " + std::string(text, len)); }
    void deleteBackward() override { record("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override
    {
        record("willShow");
        if (onWillShow)
            onWillShow();
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { record("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { record("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { record("didHide"); }

private:
    void record(const std::string& what) { _log->push_back(_name + " " + what); }

    std::string _name;
    Log* _log;
};

IMEDispatcher* dispatcher()
{
    return IMEDispatcher::sharedDispatcher();
}

TEST(IMEDispatcherTest, DelegatesRegisterForTheirWholeLife)
{
    Log log;
    auto probe = std::make_unique<Probe>("a", &log);
    // Kept for looking up the address once the probe is gone; the test does not dereference it
    // after that.
    Probe* raw = probe.get();
    EXPECT_TRUE(dispatcher()->isRegistered(raw));
    ASSERT_TRUE(probe->attachWithIME());

    // Destroying the attached delegate leaves none attached, without a detach call.
    probe.reset();
    EXPECT_FALSE(dispatcher()->isRegistered(raw));
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(log, Log{"a attached"});
}

// Moving the attachment needs the old delegate to let go and the new one to accept. If either
// refuses, the old one stays attached and neither gets a callback.
TEST(IMEDispatcherTest, AttachingFollowsBothDelegatesConsent)
{
    struct Case
    {
        const char* name;
        bool firstCanDetach;
        bool secondCanAttach;
        bool attached;
        Log log;
    };
    const std::vector<Case> cases = {
        {"both agree", true, true, true, {"first detached", "second attached"}},
        {"second cannot attach", true, false, false, {}},
        {"first refuses to detach", false, true, false, {}},
    };
    for (const auto& c : cases)
    {
        Log log;
        Probe first("first", &log, true, c.firstCanDetach);
        Probe second("second", &log, c.secondCanAttach, true);
        ASSERT_TRUE(first.attachWithIME()) << c.name;
        // Drops the "first attached" entry, leaving what the second attempt causes.
        log.clear();

        EXPECT_EQ(second.attachWithIME(), c.attached) << c.name;
        EXPECT_EQ(dispatcher()->getAttachedDelegate(), c.attached ? &second : &first) << c.name;
        // In the second case the first delegate would let go, yet the log stays empty: the
        // newcomer's refusal must be known before the old delegate is detached.
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST(IMEDispatcherTest, RefusingDelegatesCannotAttachOrDetach)
{
    Log log;
    Probe shy("shy", &log, false, true);
    EXPECT_FALSE(shy.attachWithIME());
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), nullptr);

    Probe sticky("sticky", &log, true, false);
    ASSERT_TRUE(sticky.attachWithIME());
    EXPECT_FALSE(sticky.detachWithIME());
    // This probe agrees to detach but fails because it is not the attached one; the attached probe
    // must be left alone.
    EXPECT_FALSE(shy.detachWithIME());
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), &sticky);

    // Re-attaching needs both consents even for the same delegate.
    EXPECT_FALSE(sticky.attachWithIME());
    sticky.canDetach = true;
    log.clear();
    EXPECT_TRUE(sticky.attachWithIME());
    // Re-attaching the same delegate is a full cycle, with the detach callback before the attach
    // callback.
    EXPECT_EQ(log, (Log{"sticky detached", "sticky attached"}));
    EXPECT_TRUE(sticky.detachWithIME());
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), nullptr);
}

TEST(IMEDispatcherTest, TextReachesOnlyTheAttachedDelegate)
{
    Log log;
    Probe idle("idle", &log);
    Probe typing("typing", &log);

    // With nobody attached, input is dropped rather than kept for the next delegate.
    dispatcher()->dispatchDeleteBackward();
    dispatcher()->dispatchInsertText("ab", 2);
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(typing.attachWithIME());
    log.clear();
    // The length counts bytes, not characters: in UTF-8 the accented letter takes two, so five
    // letters make 6.
    dispatcher()->dispatchInsertText("héllo", 6);
    // Text that is empty, has length zero or is null must not reach the delegate, even when the
    // other argument looks usable. The log below therefore holds a single insert.
    dispatcher()->dispatchInsertText("", 0);
    dispatcher()->dispatchInsertText("x", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(log, (Log{"typing insert héllo", "typing delete"}));
}

TEST(IMEDispatcherTest, KeyboardNoticesReachEveryDelegateInOrder)
{
    Log log;
    Probe a("a", &log);
    // This one refuses to attach and detach, yet it still gets the notices, because being
    // registered is enough.
    Probe b("b", &log, false, false);
    ASSERT_TRUE(a.attachWithIME());
    log.clear();

    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    dispatcher()->dispatchKeyboardDidHide(info);
    // Each notice reaches both delegates, in order of registration, before the next one starts.
    EXPECT_EQ(log, (Log{"a willShow", "b willShow", "a didShow", "b didShow", "a willHide", "b willHide",
                        "a didHide", "b didHide"}));
}

TEST(IMEDispatcherTest, DelegatesJoiningOrLeavingDuringANoticeDoNotBreakTheWalk)
{
    Log log;
    Probe a("a", &log);
    // The optional provides fixed storage in which one probe can be destroyed and another built at
    // the same address.
    std::optional<Probe> b(std::in_place, "b", &log);
    Probe c("c", &log);
    // a removes b (not yet called) and registers a newcomer in b's own storage, so
    // the newcomer has b's address whatever the allocator does.
    a.onWillShow = [&]
    {
        b.reset();
        b.emplace("late", &log);
    };

    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    // The removed probe is skipped and so is its replacement, although its address was in the list
    // when the walk began. A walk that recognised delegates by address alone would call the
    // newcomer here.
    EXPECT_EQ(log, (Log{"a willShow", "c willShow"}));

    log.clear();
    // Switched off so that the second notice does not replace the probe again. The newcomer now
    // takes part, last in order, as it registered last.
    a.onWillShow = nullptr;
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (Log{"a willShow", "c willShow", "late willShow"}));
}

TEST(IMEDispatcherTest, NullAndUnknownDelegatesAreIgnored)
{
    dispatcher()->addDelegate(nullptr);
    dispatcher()->removeDelegate(nullptr);
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(nullptr));
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));

    Log log;
    Probe outsider("outsider", &log);
    // Undoes the registration made by the constructor; a delegate the dispatcher does not know
    // cannot attach, even though it consents.
    dispatcher()->removeDelegate(&outsider);
    EXPECT_FALSE(outsider.attachWithIME());
    // Registering twice keeps one entry.
    dispatcher()->addDelegate(&outsider);
    dispatcher()->addDelegate(&outsider);
    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, Log{"outsider didHide"});
}

} // namespace
