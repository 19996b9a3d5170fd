/*
 * Keeps logged-in sessions in a map keyed by a random 64-hex-digit cookie value, each with its
 * user, a bdstoken, an stoken and two use counters. open makes a session, use finds one from a
 * Cookie header and counts a request or erases it once spent, and renewToken and useToken count
 * API requests against the current bdstoken.
 */
#include "sessions.h"

#include "form_decoding.h"

namespace netdisk::sim {

Sessions::Sessions() : rng_(std::random_device{}()) {}

std::string Sessions::randomHex(size_t digits) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < digits; ++i) out.push_back(kHex[rng_() % 16]);
  return out;
}

std::string Sessions::open(const std::string& user) {
  std::string cookie = randomHex(64);
  sessions_[cookie] = Session{user, randomHex(32), randomHex(40), 0};
  return cookie;
}

const Session* Sessions::use(std::string_view cookieHeader, int expireAfter) {
  const auto value = cookieValue(cookieHeader, kSessionCookie);
  if (!value) return nullptr;
  const auto it = sessions_.find(*value);
  if (it == sessions_.end()) return nullptr;
  // Expiry is checked before counting: with expireAfter 3 the first three requests succeed and the
  // fourth erases the session and gets null; 0 or below never expires.
  if (expireAfter > 0 && it->second.uses >= expireAfter) {
    sessions_.erase(it);
    return nullptr;
  }
  ++it->second.uses;
  return &it->second;
}

const Session* Sessions::find(const std::string& cookieValue) const {
  const auto it = sessions_.find(cookieValue);
  return it == sessions_.end() ? nullptr : &it->second;
}

void Sessions::renewToken(const Session& session) {
  auto& s = const_cast<Session&>(session);  // every session lives in sessions_
  s.bdstoken = randomHex(32);
  // A renewed token starts its count at zero, so it gets the whole limit again.
  s.tokenUses = 0;
}

bool Sessions::useToken(const Session& session, int limit) {
  auto& s = const_cast<Session&>(session);
  // A limit of 0 or below means the token is never used up.
  if (limit > 0 && s.tokenUses >= limit) return false;
  ++s.tokenUses;
  return true;
}

void Sessions::clear() { sessions_.clear(); }

}  // namespace netdisk::sim
