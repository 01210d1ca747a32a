/* libclassmill: ready-made connection points for COM objects. The container
   and the point are each a pair: an outer object (its own IUnknown and
   count) owning an inner object with the standard interface, whose IUnknown
   methods go to a controlling unknown, so that a client can embed the pair.
   Reference counts are plain counters: one thread per object. */
#ifndef CLASSMILL_CONNECT_H
#define CLASSMILL_CONNECT_H

#include "classmill_api.h"
#include "sorrelin/com/connection.h"

CLASSMILL_BEGIN_DECLS

/* A container over count (in) connection points (in, each AddRef-ed).
   controllingUnknown (in, not counted; null: the outer object itself).
   out (out): the outer object's IUnknown with one reference, null on
   failure. Its QueryInterface gives IConnectionPointContainer; the inner
   object's FindConnectionPoint returns the one point of an interface
   (CONNECT_E_NOCONNECTION for none or several).
   Result: S_OK, E_INVALIDARG (null out; count > 0 with null points or a
   null entry), E_OUTOFMEMORY. */
CLASSMILL_API HRESULT CreateStdConnectionPointContainer(IUnknown* controllingUnknown, ULONG count,
                                                        IConnectionPoint** points, IUnknown** out);

/* An enumerator over AddRef-ed copies of count (in) points (in) into out
   (out, one reference). Result: S_OK, S_FALSE (count 0, the enumerator is
   still returned), E_INVALIDARG (null out; count > 0 with null points or a
   null entry), E_OUTOFMEMORY. */
CLASSMILL_API HRESULT CreateStdEnumConnectionPoints(ULONG count, IConnectionPoint** points,
                                                    IEnumConnectionPoints** out);

/* A connection point for the outgoing interface iid (in) of container (in,
   not counted: it must outlive the point). controllingUnknown (in, not
   counted; null: the outer object). out (out): the outer object's IUnknown
   with one reference. Advise gives cookies from 1 (a freed one is given
   out again); EnumConnections hands out enumerators recycled through the
   point. Result: S_OK, E_INVALIDARG (null iid, container or out),
   E_OUTOFMEMORY. */
CLASSMILL_API HRESULT CreateStdConnectionPoint(IUnknown* controllingUnknown, const IID* iid,
                                               IUnknown* container, IUnknown** out);

/* An enumerator, owned by no point, over copies of count (in) connections
   (data, in; sinks AddRef-ed) into out (out, one reference). Result: S_OK,
   S_FALSE (count 0, with the enumerator), E_INVALIDARG (null out; count >
   0 with null data or a null sink), E_OUTOFMEMORY. */
CLASSMILL_API HRESULT CreateStdEnumConnections(ULONG count, CONNECTDATA* data, IEnumConnections** out);

CLASSMILL_END_DECLS

#endif
