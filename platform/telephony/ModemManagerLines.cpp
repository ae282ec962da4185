#include "platform/telephony/ModemManagerLines.h"

#include <libmm-glib.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr char MODEM_MANAGER_NAME[] = "org.freedesktop.ModemManager1";

// One bounded conversation with the system bus. Every call is asynchronous on a
// private main context with a deadline: when it passes, the cancellable is
// cancelled and the pending call returns at once, so a bus that accepts but never
// answers cannot hang the caller.
class BusSession {
public:
    explicit BusSession(int timeoutMs)
        : m_context(g_main_context_new()), m_cancellable(g_cancellable_new()),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
        g_main_context_push_thread_default(m_context);
        m_timeout = g_timeout_source_new(static_cast<guint>(std::max(timeoutMs, 1)));
        g_source_set_callback(
            m_timeout,
            [](gpointer cancellable) -> gboolean {
                g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
                return G_SOURCE_REMOVE;
            },
            m_cancellable, nullptr);
        g_source_attach(m_timeout, m_context);
    }

    ~BusSession()
    {
        g_source_destroy(m_timeout);
        g_source_unref(m_timeout);
        // Let whatever the bus objects queued on this context run before it goes.
        for (int i = 0; i < 1000 && g_main_context_iteration(m_context, FALSE); ++i) {
        }
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
        g_object_unref(m_cancellable);
    }

    BusSession(const BusSession&) = delete;
    BusSession& operator=(const BusSession&) = delete;

    GCancellable* Cancellable() const { return m_cancellable; }

    int RemainingMs() const
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    }

    // Starts an operation with Callback() and user data this, then runs the
    // context until it completes. The result is handed over to the caller.
    template <typename Start> GAsyncResult* Await(Start start)
    {
        m_result = nullptr;
        start(&BusSession::OnReady, this);
        while (!m_result)
            g_main_context_iteration(m_context, TRUE);
        return m_result;
    }

private:
    static void OnReady(GObject*, GAsyncResult* result, gpointer self)
    {
        static_cast<BusSession*>(self)->m_result = G_ASYNC_RESULT(g_object_ref(result));
    }

    GMainContext* m_context;
    GCancellable* m_cancellable;
    GSource* m_timeout = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    GAsyncResult* m_result = nullptr;
};

std::string Text(const gchar* value) { return value ? value : ""; }

LineDevice LineFromModem(MMModem* modem)
{
    LineDevice line;
    line.name = CELLULAR_LINE_NAME;
    line.identity.manufacturer = Text(mm_modem_get_manufacturer(modem));
    line.identity.model = Text(mm_modem_get_model(modem));
    line.identity.revision = Text(mm_modem_get_revision(modem));
    line.identity.serialNumber = Text(mm_modem_get_equipment_identifier(modem));
    const gchar* const* numbers = mm_modem_get_own_numbers(modem);
    line.identity.subscriberNumber = numbers && numbers[0] ? numbers[0] : "";
    return line;
}

} // namespace

std::vector<LineDevice> ListModemManagerLines(int timeoutMs)
{
    std::vector<LineDevice> lines;
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return lines;
    }

    BusSession session(timeoutMs);
    // A private connection: the shared one would outlive us and keep the address
    // it first saw.
    GAsyncResult* result = session.Await([&](GAsyncReadyCallback callback, gpointer data) {
        g_dbus_connection_new_for_address(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, session.Cancellable(), callback, data);
    });
    g_free(address);
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    g_object_unref(result);
    if (!connection) {
        g_clear_error(&error);
        return lines;
    }
    g_dbus_connection_set_exit_on_close(connection, FALSE);

    // Without an owner of the name there is no ModemManager; asking for its
    // objects could start it through bus activation, which is not ours to do.
    result = session.Await([&](GAsyncReadyCallback callback, gpointer data) {
        g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", MODEM_MANAGER_NAME), G_VARIANT_TYPE("(b)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, session.RemainingMs(), session.Cancellable(),
                               callback, data);
    });
    GVariant* reply = g_dbus_connection_call_finish(connection, result, &error);
    g_object_unref(result);
    gboolean hasOwner = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &hasOwner);
        g_variant_unref(reply);
    }
    g_clear_error(&error);

    MMManager* manager = nullptr;
    if (hasOwner) {
        result = session.Await([&](GAsyncReadyCallback callback, gpointer data) {
            mm_manager_new(connection, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START, session.Cancellable(),
                           callback, data);
        });
        manager = mm_manager_new_finish(result, &error);
        g_object_unref(result);
        g_clear_error(&error);
    }

    if (manager) {
        std::vector<std::pair<std::string, LineDevice>> modems;
        GList* objects = g_dbus_object_manager_get_objects(G_DBUS_OBJECT_MANAGER(manager));
        for (GList* item = objects; item; item = item->next) {
            MMObject* object = MM_OBJECT(item->data);
            if (MMModem* modem = mm_object_get_modem(object)) {
                modems.emplace_back(Text(mm_object_get_path(object)), LineFromModem(modem));
                g_object_unref(modem);
            }
        }
        g_list_free_full(objects, g_object_unref);
        g_object_unref(manager);
        // In the order of the modems' numbers: .../Modem/2 before .../Modem/10.
        std::sort(modems.begin(), modems.end(), [](const auto& a, const auto& b) {
            return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
        });
        for (auto& modem : modems)
            lines.push_back(std::move(modem.second));
    }

    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
    g_object_unref(connection);
    return lines;
}
