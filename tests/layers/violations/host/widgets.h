// A host file as the seam check sees it: the host's own header, allowed.
