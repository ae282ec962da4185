/*
 * Answers the GPS driver interface from public fields: a test sets the results beforehand, and the
 * calls return them while recording counts and arguments. Statuses are return values; the error
 * detail goes through GPSSetLastError. The overrides and Reset hold one mutex, so a test that
 * touches the fields while another thread is calling must hold it too.
 */
#pragma once
// An in-process GPS driver: hands out one handle, fills each query's record
// through a test's function and returns the status the test chose.
#include "platform/gpsdriver/GpsDriver.h"

#include <functional>
#include <mutex>

class FakeGpsDriver final : public IGpsDriverBackend {
public:
    GpsDeviceHandle OpenDevice(void*, void*, const wchar_t*, std::uint32_t) override
    {
        std::lock_guard lock(mutex);
        ++openCalls;
        if (!openSucceeds) {
            GPSSetLastError(openError);
            return nullptr;
        }
        return Handle();
    }

    std::uint32_t GetPosition(GpsDeviceHandle handle, GPS_POSITION* position, std::uint32_t maximumAge,
                              std::uint32_t flags) override
    {
        std::lock_guard lock(mutex);
        ++queries;
        lastHandle = handle;
        lastMaximumAge = maximumAge;
        lastFlags = flags;
        // Read before fill runs, since fill may overwrite the whole record.
        seenVersion = position->dwVersion;
        seenSize = position->dwSize;
        // fill runs with the mutex held, so it must not lock it or call back into an override: the
        // mutex is not recursive.
        if (fill)
            fill(*position);
        GPSSetLastError(queryError);
        return queryStatus;
    }

    std::uint32_t CloseDevice(GpsDeviceHandle handle) override
    {
        std::lock_guard lock(mutex);
        ++closeCalls;
        lastClosed = handle;
        // Unlike a query, a successful close leaves the last error as it was.
        if (closeStatus != GPS_ERROR_SUCCESS)
            GPSSetLastError(closeError);
        return closeStatus;
    }

    // Without a sourceState function the driver tells no more than its record.
    std::uint32_t GetSourceState(GpsDeviceHandle handle, GpsSourceState* state) override
    {
        std::lock_guard lock(mutex);
        if (!sourceState)
            return IGpsDriverBackend::GetSourceState(handle, state);
        ++stateQueries;
        *state = sourceState();
        return GPS_ERROR_SUCCESS;
    }

    // The address of a member is non-null and stays the same for the object's life. OpenDevice
    // calls this with the mutex held, so it must not lock.
    GpsDeviceHandle Handle() { return &handleTarget; }

    // The arguments noted from the last query, such as lastFlags and seenSize, keep their values.
    void Reset()
    {
        std::lock_guard lock(mutex);
        openSucceeds = true;
        openError = 0;
        openCalls = 0;
        fill = nullptr;
        queryStatus = GPS_ERROR_SUCCESS;
        queryError = 0;
        queries = 0;
        sourceState = nullptr;
        stateQueries = 0;
        closeStatus = GPS_ERROR_SUCCESS;
        closeError = 0;
        closeCalls = 0;
        lastClosed = reinterpret_cast<GpsDeviceHandle>(1);
    }

    std::mutex mutex;
    int handleTarget = 0;

    bool openSucceeds = true;
    std::uint32_t openError = 0;
    int openCalls = 0;

    std::function<void(GPS_POSITION&)> fill;
    std::uint32_t queryStatus = GPS_ERROR_SUCCESS;
    std::uint32_t queryError = 0;
    int queries = 0;
    std::function<GpsSourceState()> sourceState;
    int stateQueries = 0;
    GpsDeviceHandle lastHandle = nullptr;
    std::uint32_t lastMaximumAge = 0;
    std::uint32_t lastFlags = 99;
    std::uint32_t seenVersion = 0;
    std::uint32_t seenSize = 0;

    std::uint32_t closeStatus = GPS_ERROR_SUCCESS;
    std::uint32_t closeError = 0;
    int closeCalls = 0;
    // Starts as a non-null marker, so that closing a null handle can be told from no close at all.
    GpsDeviceHandle lastClosed = reinterpret_cast<GpsDeviceHandle>(1);
};
