// The release manifest.
#include "fuzz_input.h"

#include "services/updates/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto manifest = fuzzJson(data, size))
        UpdateManifest::read(*manifest);
    return 0;
}
