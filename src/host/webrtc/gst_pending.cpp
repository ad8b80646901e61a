#include "gst_pending.h"

#include "webrtc_text.h"

namespace {

struct PromiseCall
{
    GstPending<GstReply> pending;
    QString what;
};

void promiseChanged(GstPromise *promise, gpointer data)
{
    auto *call = static_cast<PromiseCall *>(data);
    const GstPromiseResult result = gst_promise_wait(promise);
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (result != GST_PROMISE_RESULT_REPLIED) {
        call->pending.reject(call->what + QStringLiteral(" was interrupted"));
        return;
    }
    GError *error = nullptr;
    if (reply && gst_structure_has_field(reply, "error")
        && gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) && error) {
        const QString text = WebRtcText::withoutCredentials(QString::fromUtf8(error->message));
        g_error_free(error);
        call->pending.reject(call->what + QStringLiteral(" failed: ") + text);
        return;
    }
    GstStructure *copy = reply ? gst_structure_copy(reply) : gst_structure_new_empty("reply");
    call->pending.resolve(GstReply(copy, gst_structure_free));
}

} // namespace

QCoro::Task<GstReply> gstPromiseReply(std::function<void(GstPromise *)> emitWith, QString what)
{
    auto *call = new PromiseCall{GstPending<GstReply>(), what};
    const GstPending<GstReply> pending = call->pending;
    // webrtcbin answers every promise; the limit only guards against one that never comes.
    pending.limit(std::chrono::seconds(15), what + QStringLiteral(" timed out"));
    GstPromise *promise = gst_promise_new_with_change_func(
        promiseChanged, call, [](gpointer data) { delete static_cast<PromiseCall *>(data); });
    emitWith(promise);
    gst_promise_unref(promise);
    auto waiter = pending.waiter();
    co_return co_await waiter;
}
