// The member's records: profile, documents, warnings and a document's download. A refusal is
// std::runtime_error; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/records/dokument_download.h"
#include "services/records/dokumente_list.h"
#include "services/records/mitglied_profile.h"
#include "services/records/verwarnungen_list.h"

#include <stdexcept>

namespace {

template <typename Read> void tryRead(Read read)
{
    try {
        read();
    } catch (const std::runtime_error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    tryRead([&] { MitgliedProfile::read(*answer); });
    tryRead([&] { DokumenteList::read(*answer); });
    tryRead([&] { VerwarnungenList::read(*answer); });
    tryRead([&] { DokumentDownload::read(*answer, QStringLiteral("bescheid.pdf")); });
    tryRead([&] { DokumentDownload::read(*answer, std::nullopt); });
    return 0;
}
