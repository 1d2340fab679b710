// Empty: the layer check links one layer's archive whole, nothing else.
