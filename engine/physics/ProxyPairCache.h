#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletCollisionCommon.h>

#include <unordered_map>
#include <vector>

namespace engine {

// Bullet's hashed pair cache that also knows, for every broadphase proxy, the proxies it is
// paired with. Bullet's own cache finds a leaving object's pairs by walking every pair of
// the world, twice (once to clean them, once to remove them), so taking the objects of a
// pile out one by one costs the square of the pile: several milliseconds for a level of a
// few hundred objects. Here a leaving proxy's pairs are looked up directly. Pairs come and
// go only through addOverlappingPair and removeOverlappingPair (Bullet's walks remove
// through the latter), which keep the lists.
class ProxyPairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                              btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                             btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

 private:
  void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to);

  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> _paired;
  std::vector<btBroadphaseProxy*> _scratch;
};

}  // namespace engine
