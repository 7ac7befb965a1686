/*
 * Keeps a partner list per proxy in step with Bullet's pair table, so clearing one proxy visits
 * its own partners instead of the whole table. Each pair is listed under both proxies, and the
 * lists change only when the table's pair count does.
 */
#include "engine/physics/ProxyPairCache.h"

#include <algorithm>

namespace engine {

btBroadphasePair* ProxyPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  // Most calls find the pair already there (the broadphase reports every overlap of a
  // moving proxy each step); only a new one is listed.
  if (getNumOverlappingPairs() > before) {
    _paired[a].push_back(b);
    _paired[b].push_back(a);
  }
  return pair;
}

void* ProxyPairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                            btDispatcher* dispatcher) {
  int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  // An unchanged count means Bullet held no such pair, so there is nothing to unlink.
  if (getNumOverlappingPairs() < before) {
    Unlink(a, b);
    Unlink(b, a);
  }
  return info;
}

void ProxyPairCache::Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to) {
  auto found = _paired.find(from);
  if (found == _paired.end()) return;
  std::vector<btBroadphaseProxy*>& list = found->second;
  auto at = std::find(list.begin(), list.end(), to);
  // Order carries no meaning, so the last entry fills the gap: taking p from {p, q, r} leaves {r,
  // q}.
  if (at != list.end()) {
    *at = list.back();
    list.pop_back();
  }
  // Dropping empty lists keeps proxies without pairs out of the map.
  if (list.empty()) _paired.erase(found);
}

void ProxyPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                           btDispatcher* dispatcher) {
  auto found = _paired.find(proxy);
  if (found == _paired.end()) return;
  // Removing edits the list: work from a copy.
  _scratch = found->second;
  // The last removal erases the proxy's map entry, so `found` must not be used afterwards.
  for (btBroadphaseProxy* other : _scratch) removeOverlappingPair(proxy, other, dispatcher);
}

void ProxyPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto found = _paired.find(proxy);
  if (found == _paired.end()) return;
  // Cleaning frees a pair's collision algorithm but leaves the pair in place, so the list can be
  // walked directly.
  for (btBroadphaseProxy* other : found->second)
    if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
}

}  // namespace engine
