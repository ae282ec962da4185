#pragma once
// The remote view of this run, as the command line and the profile ask for it: where it
// listens, the token an address beyond this machine needs, TLS, and what is said on stderr.
#include "app/CommandLine.h"
#include "platform/device/DeviceProfile.h"
#include "remote/RemoteView.h"

#include <string>

// Whether this run serves at all (--serve or the profile's [Remote] Listen); false with
// *error for options that need it when it does not, or a Listen that does not read.
bool RemoteViewWanted(const KelvaneOptions& options, const DeviceProfile& device, bool* wanted, std::string* error);

// Starts `view` for this run; false with the reason in *error.
bool StartRemoteView(const KelvaneOptions& options, const DeviceProfile& device, RemoteView& view,
                     std::string* error);
