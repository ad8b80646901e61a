/*
 * Fills the table with the ProfileRequests functions; a member left out here would stay empty and
 * throw std::bad_function_call when called.
 */
#include "widgets/dashboard/profile_calls.h"

#include "services/api/profile_requests.h"

ProfileCalls ProfileCalls::api()
{
    ProfileCalls calls;
    calls.getProfile = ProfileRequests::getProfile;
    calls.getMySessions = ProfileRequests::getMySessions;
    calls.getMyDevices = ProfileRequests::getMyDevices;
    calls.changeEmail = ProfileRequests::changeEmail;
    calls.revokeMySession = ProfileRequests::revokeMySession;
    calls.updateProfile = ProfileRequests::updateProfile;
    return calls;
}
