#include "support/fake_rtp_sender.h"

#include <stdexcept>

QCoro::Task<> FakeRtpSender::setParameters(RtpParameters parameters)
{
    if (fail)
        throw std::runtime_error("setParameters refused");
    applied.append(parameters);
    current = parameters;
    co_return;
}
