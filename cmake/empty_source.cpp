// The one source of a target whose folder has none yet (or whose content is all resources).
