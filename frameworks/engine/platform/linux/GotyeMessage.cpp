/*
 * Builds messages addressed to a receiver; createTextMessage starts from createMessage, so both
 * leave the sender empty and the media type None.
 */
#include "platform/linux/GotyeMessage.h"

namespace gotyeapi
{

GotyeMessage GotyeMessage::createTextMessage(const GotyeUser& receiver, const std::string& text)
{
    GotyeMessage message = createMessage(receiver);
    message.text = text;
    return message;
}

GotyeMessage GotyeMessage::createMessage(const GotyeUser& receiver)
{
    GotyeMessage message;
    message.receiver = receiver;
    return message;
}

} // namespace gotyeapi
