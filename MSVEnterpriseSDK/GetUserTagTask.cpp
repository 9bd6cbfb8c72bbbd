/*
 * Requests a user tag with a PUT and writes the result into the task's user and status.
 */
#include "GetUserTagTask.h"

void GetUserTagTask::onStartingTask()
{
    if (!user() && executor())
        executor()->cancelTaskWithError(true);
}

std::optional<QString> GetUserTagTask::getUrl()
{
    return getDirectoryNetworkAddress() + QStringLiteral("/auth/");
}

void GetUserTagTask::onBeforeSavingData(XmlParserHelper *, const MSVResponseMessagePtr &message)
{
    const qint64 http = message->httpResponse() ? message->httpResponse()->statusCode() : 0;
    const MSVResponseHeaderPtr &header = message->msvHeaders();
    // Success needs HTTP 201, an Ok response status and a header together.
    if (http != 201 || message->responseStatus() != MSVResponseHeader::Ok || !header) {
        m_status = ErrorRequestingUserTag;
        // Keeps a more specific code that was set earlier.
        if (errorStatus() == 0)
            setErrorStatus(UserTagRequestFailed);
        return;
    }
    // Type 10: the tag is active at once; 11: it waits for the activation mail.
    if (header->infoType() == 10 || header->infoType() == 11) {
        const bool active = header->infoType() == 10;
        // Changes the shared user object, so the add-user task sees the tag too. Other info types
        // leave m_status as it was.
        user()->setUserTag(header->infoData());
        user()->setIsActivated(active);
        m_status = active ? UserTagActivated : UserTagNotActivated;
    }
}
