#pragma once

#include "support/fake_app_version.h"
#include "support/fake_battery.h"
#include "support/fake_connectivity.h"
#include "support/fake_device_information.h"
#include "support/fake_network_details.h"

#include <memory>

// Registers fakes for what the device identity reads (app version, battery, connectivity,
// device information, network interfaces) for the lifetime of a test.
class FakeDevicePlatform
{
public:
    FakeDevicePlatform();
    ~FakeDevicePlatform();

    std::shared_ptr<FakeAppVersion> appVersion = std::make_shared<FakeAppVersion>();
    std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeDeviceInformation> deviceInformation =
        std::make_shared<FakeDeviceInformation>();
    std::shared_ptr<FakeNetworkDetails> networkDetails = std::make_shared<FakeNetworkDetails>();
};
