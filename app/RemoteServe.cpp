/*
 * Decides whether a run serves a remote view and starts it. RemoteViewWanted has to come first and
 * set *wanted to true, because StartRemoteView dereferences the listen address without testing it.
 * Both get the address from ListenAddress, so they agree that the command line wins over the
 * profile. Certificate and token are gathered before the view starts; the URL is put together
 * afterwards, since its port is asked of the started view.
 */
#include "app/RemoteServe.h"

#include "core/Notice.h"
#include "remote/ServeToken.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A profile address that does not parse gives the same empty result as none at all;
// RemoteViewWanted tells the two apart before it calls this.
std::optional<ServeAddress> ListenAddress(const KelvaneOptions& options, const DeviceProfile& device)
{
    if (options.serve)
        return options.serve;
    if (!device.remoteListen.empty())
        return ParseServeAddress(device.remoteListen).value;
    return std::nullopt;
}

bool ReadPem(const std::string& file, std::string* text, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    // Streaming a buffer that yields no characters sets the fail bit, so an empty file is refused
    // here like one that cannot be opened.
    if (!in || !(content << in.rdbuf())) {
        *error = "cannot read " + file;
        return false;
    }
    *text = content.str();
    return true;
}

// The host a browser elsewhere would use: an address the server listens on, or for "any
// address" this machine's name (no lookup is made).
std::string UrlHost(const std::string& address)
{
    if (address != "0.0.0.0" && address != "::")
        return address;
    char name[256] = "";
    // One byte is held back: the array starts zeroed, so the name stays terminated even if it is
    // cut to fit.
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "HOST";
    return name;
}

} // namespace

bool RemoteViewWanted(const KelvaneOptions& options, const DeviceProfile& device, bool* wanted, std::string* error)
{
    // With --serve given, the profile's Listen is not used, so a malformed one is let pass.
    if (!options.serve && !device.remoteListen.empty() && !ParseServeAddress(device.remoteListen).value) {
        *error = "the profile's [Remote] Listen is not [ADDRESS:]PORT";
        return false;
    }
    *wanted = ListenAddress(options, device).has_value();
    if (!*wanted) {
        // Only the first option found is named. --serve-key needs no entry, as ParseKelvaneOptions
        // accepts it only together with --serve-cert.
        const char* needs = options.headless                ? "--headless"
                            : !options.serveToken.empty()   ? "--serve-token"
                            : !options.serveCert.empty()    ? "--serve-cert"
                                                            : nullptr;
        if (needs) {
            *error = std::string(needs) + " goes with --serve [ADDRESS:]PORT (or the profile's [Remote] Listen)";
            return false;
        }
    }
    return true;
}

bool StartRemoteView(const KelvaneOptions& options, const DeviceProfile& device, RemoteView& view,
                     std::string* error)
{
    const ServeAddress listen = *ListenAddress(options, device);
    RemoteViewOptions remote;
    remote.listen = listen;
    remote.maxConnections = static_cast<unsigned>(device.remoteMaxConnections);
    const bool loopback = IsLoopbackAddress(listen.address);
    const bool tls = !options.serveCert.empty();
    if (tls && (!ReadPem(options.serveCert, &remote.certificatePem, error) ||
                !ReadPem(options.serveKey, &remote.keyPem, error)))
        return false;

    // Beyond this machine every request shows the token; on loopback only when given.
    bool made = false;
    // A token file that is given counts on loopback too. Without one, loopback leaves the token
    // empty, which selects the plain notice at the end.
    if (!options.serveToken.empty()) {
        if (!ReadServeToken(options.serveToken, &remote.token, error))
            return false;
    } else if (!loopback) {
        const std::filesystem::path file = DefaultServeTokenFile();
        if (file.empty()) {
            *error = "no config folder for the token (set HOME or XDG_CONFIG_HOME, or give --serve-token FILE)";
            return false;
        }
        if (!LoadOrMakeServeToken(file, &remote.token, &made, error))
            return false;
    }

    // A browser that goes away mid-write must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!view.Start(remote, error))
        return false;

    const std::string scheme = tls ? "https" : "http";
    const std::string url = scheme + "://" + UrlAuthority(UrlHost(listen.address), view.Port()) + "/";
    if (made) {
        // Said once, when the token is made; it stays in its file for later runs.
        std::fprintf(stderr, "kelvane: the remote view's token is new; open %s?token=%s\n", url.c_str(),
                     remote.token.c_str());
    } else if (!remote.token.empty()) {
        Notice("serving the dashboard at " + url + " (the token is in " +
               (options.serveToken.empty() ? DefaultServeTokenFile().string() : options.serveToken) + ")");
    } else {
        Notice("serving the dashboard at " + url);
    }
    if (!loopback && !tls)
        Notice("the remote view is plain HTTP: anyone on the network between can read the position and the token; "
               "give --serve-cert and --serve-key for HTTPS");
    return true;
}
