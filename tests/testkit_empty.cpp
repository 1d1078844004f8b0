// Nothing of its own: a folder whose tests have no shared helpers still gets an
// object library that owns the precompiled headers its tests reuse.
